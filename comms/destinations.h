// The destination directory: the phone numbers a modem delivery can dial,
// the presets of the string table and the customer's own entries, and which
// of them is current.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/string_table.h"
#include "base/settings.h"

namespace comms {

struct Destination {
  std::string name;   // at most 79 characters
  std::string phone;  // at most 20 characters
};

// A destination code: i (0 or more) for preset i, -1 - j for user entry j.
inline constexpr int kJustAdded = -32768;
inline constexpr int kFirstPresetText = 16000;
inline constexpr size_t kNameSize = 80;
inline constexpr size_t kPhoneSize = 21;

inline constexpr int UserCode(int entry) { return -1 - entry; }
inline constexpr int UserEntry(int code) { return -1 - code; }

class Destinations {
 public:
  explicit Destinations(const platform::StringTable& strings) : strings_(strings) {}

  // Start-up: the stored selection and prefixes, the user directory, and the
  // destination named by SD made current.
  void Load(const shell::Profile& profile, const std::string& section, const std::string& selected,
            const std::string& prefixes);

  void LoadUserDirectory(const shell::Profile& profile, const std::string& section);
  void SaveUserDirectory(const shell::Profile& profile, const std::string& section);
  std::optional<Destination> GetPresetDestination(int preset) const;
  std::optional<Destination> GetUserDestination(int entry) const;
  // Replaces entry (appends when it is past the end, -1 included); with no
  // name and no phone deletes it. False, unchanged, when the block is full.
  bool StoreUserDestination(int entry, std::string_view name, std::string_view phone);
  std::string GetPresetPrefix(int preset) const;
  void SetPresetPrefix(int preset, std::string_view prefix);
  void FindCurrentDestination(bool update_name);
  // Makes the destination with that name current (a preset before an entry
  // of the customer's, as SD is looked up); false, unchanged, when none has it.
  bool SelectByName(std::string_view name);
  // The destination a code names; nothing when there is none.
  std::optional<Destination> ByCode(int code) const;
  // The current destination becomes SD and DialNumber (SD written when it changed).
  void CommitCurrentDestination(const shell::Profile& profile, const std::string& section);
  int UserCount() const { return static_cast<int>(entries_.size()); }

  // Below 0: a destination of the customer's own directory is current; 0 none.
  int CurrentDestination = 0;
  std::string SelectedDestination;  // SD
  std::string DialNumber;
  std::string PresetPrefixes;  // Prefix
  bool DirectoryModified = false;
  std::vector<int> RowCodes;  // the code each row of the destination list shows

 private:
  // The code of the destination with that name, a preset before an entry.
  std::optional<int> CodeNamed(std::string_view name) const;

  const platform::StringTable& strings_;
  std::vector<std::string> entries_;  // the stored form of each entry
  size_t block_size_ = 2;             // what the entries' block would take
  int loaded_keys_ = 0;
};

}  // namespace comms
