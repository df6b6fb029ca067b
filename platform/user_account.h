// The accounts of the machine, for a program that acts for one of them (a
// printer's backend, started by the print service for a job's owner).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct UserAccount {
  uint32_t uid = 0;
  uint32_t gid = 0;
  std::string name;
  std::string home;
};

// The account of that name; nullopt when the machine knows none.
std::optional<UserAccount> LookUpUser(const std::string& name);
// Whether this program runs with the super-user's rights.
bool RunsAsSuperUser();
// The program becomes the user for good (groups, group, user): true only
// when it can no longer regain the rights it had.
bool BecomeUser(const UserAccount& user);

// Whether path is a directory (not a link to one) that uid owns and that
// others cannot write to.
bool IsOwnDirectory(const std::string& path, uint32_t uid);

// A file written under a hidden name in a directory opened without following
// a link, readable by its owner alone, that takes a name only once it is
// whole and on the disk: the first of the names offered that nothing holds
// (no file is ever replaced). Abandoned, it leaves nothing.
class DraftFile {
 public:
  virtual ~DraftFile() = default;
  // False on a full disk, a quota or another error.
  virtual bool Write(std::string_view bytes) = 0;
  // The name taken (name(1), name(2), ... up to attempts); nullopt when
  // none was free or the file could not be made durable.
  virtual std::optional<std::string> Publish(std::string (*name)(const std::string&, int),
                                             const std::string& base, int attempts) = 0;
  // Why the last step failed, in words.
  virtual const std::string& reason() const = 0;
};
// nullptr (and reason) when the directory cannot be opened without following
// a link or takes no file.
std::unique_ptr<DraftFile> CreateDraftIn(const std::string& directory, std::string& reason);

}  // namespace platform
