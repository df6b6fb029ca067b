/*
 * Looks up accounts, gives up super-user rights for one, and writes files that take their final
 * name only when complete. CreateDraftIn opens the directory and a hidden file in it, Write fills
 * the file, and Publish links it under a free name; a draft dropped before that is deleted with
 * its object. File names are resolved against the one open directory descriptor, so renaming the
 * directory meanwhile does not redirect them.
 */
#include "platform/user_account.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace platform {

// The strings in entry point into buffer. An unknown user, an empty name and a failed lookup (an
// entry too large for the buffer among them) all give nullopt.
std::optional<UserAccount> LookUpUser(const std::string& name) {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (name.empty() ||
      ::getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr)
    return std::nullopt;
  return UserAccount{entry.pw_uid, entry.pw_gid, entry.pw_name,
                     entry.pw_dir != nullptr ? entry.pw_dir : ""};
}

bool RunsAsSuperUser() { return ::geteuid() == 0; }

// The groups go first: after setuid the process no longer has the right to change them. False can
// come when some of the ids have already changed.
bool BecomeUser(const UserAccount& user) {
  if (::initgroups(user.name.c_str(), user.gid) != 0 || ::setgid(user.gid) != 0 ||
      ::setuid(user.uid) != 0)
    return false;
  // For good: the rights given up cannot be taken back.
  return user.uid == 0 || (::setuid(0) != 0 && ::geteuid() == user.uid);
}

namespace {

// A trailing slash would have the system follow a link in the last place.
std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

// lstat looks at a link itself, so a link to a directory is refused. Mode 0755 passes, 0775 does
// not.
bool IsOwnDirectory(const std::string& path, uint32_t uid) {
  struct stat status {};
  return ::lstat(WithoutTrailingSlash(path).c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
         status.st_uid == uid && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

namespace {

class PosixDraftFile final : public DraftFile {
 public:
  PosixDraftFile(int directory, int file, std::string hidden)
      : directory_(directory), file_(file), hidden_(std::move(hidden)) {}
  ~PosixDraftFile() override {
    if (file_ >= 0) ::close(file_);
    if (!hidden_.empty()) ::unlinkat(directory_, hidden_.c_str(), 0);
    ::close(directory_);
  }

  bool Write(std::string_view bytes) override {
    // write may take only part of the bytes; the rest goes round again.
    while (!bytes.empty()) {
      ssize_t put = ::write(file_, bytes.data(), bytes.size());
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return Failed(put < 0 ? errno : ENOSPC);
      bytes.remove_prefix(static_cast<size_t>(put));
    }
    return true;
  }

  std::optional<std::string> Publish(std::string (*name)(const std::string&, int),
                                     const std::string& base, int attempts) override {
    // The contents reach the disk before any final name points at them.
    if (::fsync(file_) != 0 || ::close(file_) != 0) {
      file_ = -1;
      Failed(errno);
      return std::nullopt;
    }
    file_ = -1;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
      std::string wanted = name(base, attempt);
      // A link never replaces what holds the name, a link among them.
      if (::linkat(directory_, hidden_.c_str(), directory_, wanted.c_str(), 0) == 0) {
        ::unlinkat(directory_, hidden_.c_str(), 0);
        // Cleared so that the destructor does not unlink this name again; a later draft of this
        // process may hold it by then.
        hidden_.clear();
        ::fsync(directory_);
        return wanted;
      }
      // Only a taken name is worth another attempt.
      if (errno != EEXIST) {
        Failed(errno);
        return std::nullopt;
      }
    }
    reason_ = "every name it could take is taken";
    return std::nullopt;
  }

  const std::string& reason() const override { return reason_; }

 private:
  bool Failed(int error) {
    reason_ = std::strerror(error);
    return false;
  }

  int directory_;
  int file_;
  std::string hidden_;
  std::string reason_;
};

}  // namespace

std::unique_ptr<DraftFile> CreateDraftIn(const std::string& directory, std::string& reason) {
  int dir = ::open(WithoutTrailingSlash(directory).c_str(),
                   O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) {
    reason = std::strerror(errno);
    return nullptr;
  }
  std::string hidden = ".tozuk-print-" + std::to_string(::getpid());
  int file =
      ::openat(dir, hidden.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (file < 0) {
    // Read before close, which may change errno.
    reason = std::strerror(errno);
    ::close(dir);
    return nullptr;
  }
  return std::make_unique<PosixDraftFile>(dir, file, std::move(hidden));
}

}  // namespace platform
