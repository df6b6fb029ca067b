#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/path_parts.h"

namespace platform {
namespace {

std::string DirectoryOf(const std::string& path) {
  std::string_view directory = DirectoryPart(path);
  return directory.empty() ? std::string("./") : std::string(directory);
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// mkstemp on a template built from prefix; returns the descriptor and path.
int MakeUniqueFile(const std::string& prefix, std::string& path) {
  std::vector<char> name(prefix.begin(), prefix.end());
  for (char c : std::string_view("XXXXXX")) name.push_back(c);
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd >= 0) path = name.data();
  return fd;
}

std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// A file without a name in directory (O_TMPFILE), locked as ours; -1 where
// the file system cannot make one.
int OpenUnnamedFile(const std::string& directory, int flags) {
  int fd = ::open(directory.c_str(), O_TMPFILE | flags | O_CLOEXEC, 0600);
  if (fd >= 0) ::flock(fd, LOCK_EX);
  return fd;
}

// A named file of prefix + six characters, locked while it is written, so
// that a cleaner tells a live writer's file from a dead one's.
int OpenLockedNamedFile(const std::string& prefix, std::string& path) {
  int fd = MakeUniqueFile(prefix, path);
  if (fd >= 0) ::flock(fd, LOCK_EX);
  return fd;
}

// Calls visit(dir_fd, name) for each entry of directory whose name is one
// of the prefixes and six characters, as mkstemp and mkdtemp make them;
// nothing else of the directory is looked at.
template <typename Visit>
void ForEachTemporaryName(const std::string& directory,
                          std::initializer_list<std::string_view> prefixes, Visit visit) {
  DIR* handle = ::opendir(directory.c_str());
  if (handle == nullptr) return;
  int dir_fd = ::dirfd(handle);
  while (const dirent* found = ::readdir(handle)) {
    std::string_view name = found->d_name;
    if (std::any_of(prefixes.begin(), prefixes.end(), [name](std::string_view prefix) {
          return name.size() == prefix.size() + 6 && name.starts_with(prefix);
        }))
      visit(dir_fd, found->d_name);
  }
  ::closedir(handle);
}

// Removes the regular files of directory whose names are prefix and six
// characters and whose lock nobody holds: what a killed writer left.
void RemoveUnlockedFiles(const std::string& directory, std::string_view prefix) {
  ForEachTemporaryName(directory, {prefix}, [](int dir_fd, const char* name) {
    int fd = ::openat(dir_fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::getuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlinkat(dir_fd, name, 0);
    ::close(fd);
  });
}

// A regular file (or a link to one) opened for reading without waiting: a
// FIFO or a device in its place is never opened where the name shows it,
// and one swapped in after that look is caught by the look at what was
// opened. -1 when it cannot be (errno EINVAL for what is no regular file).
int OpenRegularFile(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return -1;
  int fd = S_ISREG(info.st_mode)
               ? ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)
               : -1;
  if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
  }
  if (fd >= 0 || !S_ISREG(info.st_mode)) errno = EINVAL;
  if (fd >= 0) ::close(fd);
  return -1;
}

}  // namespace

std::string WithTrailingSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

std::optional<std::string> ReadFileRange(const std::string& path, uint64_t offset, size_t size) {
  int fd = OpenRegularFile(path);
  if (fd < 0) return std::nullopt;
  std::string bytes(size, '\0');
  size_t got = 0;
  bool ok = true;
  while (got < size) {
    ssize_t part = ::pread(fd, bytes.data() + got, size - got, static_cast<off_t>(offset + got));
    if (part < 0 && errno == EINTR) continue;
    ok = part >= 0;
    if (part <= 0) break;
    got += static_cast<size_t>(part);
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  bytes.resize(got);
  return bytes;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  int fd = OpenRegularFile(path);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char chunk[8192];
  for (;;) {
    ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (got == 0) break;
    bytes.append(chunk, static_cast<size_t>(got));
  }
  ::close(fd);
  return bytes;
}

bool ReplaceFile(const std::string& link_or_path, std::string_view bytes, std::string* reason) {
  // A profile that is a symbolic link stays one: the file it points to is
  // replaced.
  std::string path = link_or_path;
  struct stat link;
  char resolved[PATH_MAX];
  if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) &&
      ::realpath(path.c_str(), resolved) != nullptr)
    path = resolved;
  auto fail = [reason](int error) {
    if (reason != nullptr) *reason = std::strerror(error);
    return false;
  };
  struct stat existing;
  bool exists = ::stat(path.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) return fail(EINVAL);
  std::string temp_path;
  int fd = MakeUniqueFile(DirectoryOf(path) + ".tozuk-", temp_path);
  if (fd < 0) return fail(errno);
  bool ok = true;
  if (exists) ok = ::fchmod(fd, existing.st_mode & 07777) == 0;
  ok = ok && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  int error = ok ? 0 : errno;
  ok = (::close(fd) == 0) && ok;
  if (ok && ::rename(temp_path.c_str(), path.c_str()) != 0) {
    error = errno;
    ok = false;
  }
  if (!ok) {
    ::unlink(temp_path.c_str());
    return fail(error != 0 ? error : EIO);
  }
  int directory = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    ::fsync(directory);
    ::close(directory);
  }
  return true;
}

void RemoveStaleReplacements(const std::string& directory, int min_age_seconds) {
  DIR* handle = ::opendir(directory.c_str());
  if (handle == nullptr) return;
  time_t now = ::time(nullptr);
  std::string base = WithTrailingSlash(directory);
  while (const dirent* found = ::readdir(handle)) {
    std::string_view name = found->d_name;
    // ".tozuk-" and the six characters of mkstemp, nothing else.
    if (name.size() != 13 || !name.starts_with(".tozuk-")) continue;
    struct stat info;
    std::string path = base + std::string(name);
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        now - info.st_mtime >= min_age_seconds)
      ::unlink(path.c_str());
  }
  ::closedir(handle);
}

FileLock::FileLock(const std::string& path) {
  std::string lock_path = DirectoryOf(path) + "." + std::string(FileNamePart(path)) + ".lock";
  fd_ = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ >= 0)
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);
}

namespace {

struct flock OneByte(short type, uint64_t offset) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = static_cast<off_t>(offset);
  range.l_len = 1;
  return range;
}

}  // namespace

// Locks of the open file description: unlike POSIX record locks, a test
// from the same process sees them, and closing another descriptor of the
// file keeps them.
std::unique_ptr<ByteLock> ByteLock::Take(const std::string& path, uint64_t offset) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  struct flock range = OneByte(F_WRLCK, offset);
  if (::fcntl(fd, F_OFD_SETLK, &range) != 0) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<ByteLock>(new ByteLock(fd));
}

ByteLock::~ByteLock() { ::close(fd_); }

bool IsByteLocked(const std::string& path, uint64_t offset) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock range = OneByte(F_RDLCK, offset);
  bool locked = ::fcntl(fd, F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK;
  ::close(fd);
  return locked;
}

std::unique_ptr<DirectoryLock> DirectoryLock::Take(const std::string& directory, bool& busy) {
  busy = false;
  std::string path = WithTrailingSlash(directory) + kFileName;
  // A holder removes the file as it lets go: a lock won on the removed file
  // is no lock, and the file now named is tried again.
  for (int attempt = 0; attempt < 100; ++attempt) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      // Another user's sender holds one there.
      busy = errno == EACCES;
      return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      busy = errno == EWOULDBLOCK;
      ::close(fd);
      return nullptr;
    }
    struct stat held, named;
    if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino)
      return std::unique_ptr<DirectoryLock>(new DirectoryLock(fd, std::move(path)));
    ::close(fd);
  }
  busy = true;
  return nullptr;
}

DirectoryLock::~DirectoryLock() {
  // Removed while still locked, so that nobody takes the lock of a file
  // about to go.
  ::unlink(path_.c_str());
  ::close(fd_);
}

bool CanOpenForReading(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool CreateFileIfMissing(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  return ::close(fd) == 0;
}

std::optional<std::string> ResolvedPath(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return std::nullopt;
  std::string kept = resolved;
  ::free(resolved);
  return kept;
}

bool LinkOrCopyFile(const std::string& from, const std::string& to) {
  // The second name is of the file itself, wherever a symbolic link the
  // customer chose points.
  if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno == EEXIST) return false;
  auto source = OpenInputFile(from);
  auto copy = source ? OpenStagedOutputFile(to) : nullptr;
  return copy && copy->CopyFrom(*source) && copy->Close();
}

bool FileExists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

bool DeleteFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool IsDirectory(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool MakeDirectories(const std::string& path) {
  if (path.empty()) return false;
  std::string partial;
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t slash = path.find('/', pos);
    if (slash == std::string::npos) slash = path.size();
    partial = path.substr(0, slash);
    pos = slash + 1;
    if (partial.empty()) continue;
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return IsDirectory(path);
}

bool ProbeWritableDirectory(const std::string& directory) {
  std::string probe;
  int fd = MakeUniqueFile(WithTrailingSlash(directory) + ".tozuk-probe-", probe);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

std::optional<std::string> CreateTempFile(std::string_view prefix) {
  std::string directory = EnvironmentValue("TMPDIR").value_or("/tmp");
  if (directory.empty()) directory = "/tmp";
  std::string path;
  int fd = MakeUniqueFile(WithTrailingSlash(directory) + std::string(prefix), path);
  if (fd < 0) return std::nullopt;
  ::close(fd);
  return path;
}

bool PreparePrivateDirectory(const std::string& directory) {
  ::mkdir(directory.c_str(), 0700);
  struct stat status {};
  if (::lstat(directory.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
      status.st_uid != ::getuid())
    return false;
  return (status.st_mode & 077) == 0 || ::chmod(directory.c_str(), 0700) == 0;
}

namespace {

constexpr std::string_view kSecretPrefix = "tozuk-secret-";

// $XDG_RUNTIME_DIR/tozuk when it can be the user's own, else $TMPDIR.
std::string SecretDirectory() {
  auto runtime = EnvironmentValue("XDG_RUNTIME_DIR");
  if (runtime && !runtime->empty() && runtime->front() == '/') {
    std::string own = WithTrailingSlash(*runtime) + "tozuk";
    if (PreparePrivateDirectory(own)) return WithTrailingSlash(own);
  }
  std::string temporary = EnvironmentValue("TMPDIR").value_or("/tmp");
  return WithTrailingSlash(temporary.empty() ? "/tmp" : temporary);
}

}  // namespace

SecretFile::~SecretFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!named_.empty()) ::unlink(named_.c_str());
}

std::unique_ptr<SecretFile> CreateSecretFile() {
  std::string directory = SecretDirectory();
  auto file = std::unique_ptr<SecretFile>(new SecretFile);
  file->fd_ = OpenUnnamedFile(directory, O_RDWR);
  if (file->fd_ < 0)
    file->fd_ = OpenLockedNamedFile(directory + std::string(kSecretPrefix), file->named_);
  if (file->fd_ < 0) return nullptr;
  file->path_ = file->named_.empty() ? DescriptorPath(file->fd_) : file->named_;
  return file;
}

void RemoveStaleSecretFiles() { RemoveUnlockedFiles(SecretDirectory(), kSecretPrefix); }

namespace {

constexpr const char* kOwnerLock = ".owner";
constexpr std::string_view kMakingPrefix = "tozuk-making-";
// A directory still under its making name this long was left by a program
// killed as it made it.
constexpr long kMakingSeconds = 60;

std::string UserCacheDirectory() {
  auto cache = EnvironmentValue("XDG_CACHE_HOME");
  return cache && !cache->empty() && cache->front() == '/' ? WithTrailingSlash(*cache)
                                                           : HomeDirectory() + ".cache/";
}

}  // namespace

std::unique_ptr<PrivateDirectory> PrivateDirectory::Create(std::string_view prefix,
                                                           const std::string& near) {
  // Made under a name of its own, it takes its final name only once its
  // owner's lock is held: a program killed in between leaves nothing under
  // the final name that a later start could not tell from a live one's.
  for (int tries = 0; tries < 8; ++tries) {
    auto made = CreatePrivateDirectory(kMakingPrefix, near);
    if (!made) return nullptr;
    int lock = ::open((*made + kOwnerLock).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
      if (lock >= 0) ::close(lock);
      RemovePrivateDirectory(*made);
      return nullptr;
    }
    std::string made_name = made->substr(0, made->size() - 1);
    std::string suffix = made_name.substr(made_name.size() - 6);
    std::string final_name = made_name.substr(0, made_name.size() - kMakingPrefix.size() - 6) +
                             std::string(prefix) + suffix;
    if (::rename(made_name.c_str(), final_name.c_str()) == 0)
      return std::unique_ptr<PrivateDirectory>(new PrivateDirectory(final_name + "/", lock));
    ::close(lock);
    RemovePrivateDirectory(*made);
  }
  return nullptr;
}

PrivateDirectory::~PrivateDirectory() {
  RemovePrivateDirectory(path_);
  ::close(lock_);
}

void RemoveStalePrivateDirectories(std::initializer_list<std::string_view> prefixes) {
  std::string temporary = EnvironmentValue("TMPDIR").value_or("/tmp");
  for (const std::string& parent : {WithTrailingSlash(temporary.empty() ? "/tmp" : temporary),
                                    UserCacheDirectory() + "tozuk/"}) {
    auto remove_stale = [&parent](int dir_fd, const char* name) {
      struct stat info;
      if (::fstatat(dir_fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(info.st_mode) ||
          info.st_uid != ::getuid())
        return;
      std::string path = parent + name + "/";
      int lock =
          ::open((path + kOwnerLock).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      // Without its lock it is being made this moment, or was left in that
      // moment a while ago.
      long left_for = std::string_view(name).starts_with(kMakingPrefix) ? kMakingSeconds : 3600;
      bool gone = lock >= 0 ? ::flock(lock, LOCK_EX | LOCK_NB) == 0
                            : errno == ENOENT && ::time(nullptr) - info.st_mtime > left_for;
      if (lock >= 0) ::close(lock);
      if (gone) RemovePrivateDirectory(path);
    };
    ForEachTemporaryName(parent, prefixes, remove_stale);
    ForEachTemporaryName(parent, {kMakingPrefix}, remove_stale);
  }
}

std::optional<std::string> CreatePrivateDirectory(std::string_view prefix,
                                                  const std::string& near) {
  std::string temporary = EnvironmentValue("TMPDIR").value_or("/tmp");
  if (temporary.empty()) temporary = "/tmp";
  std::string parent = temporary;
  // The user's cache lies in the home directory, where the customer's files
  // usually are too: there a file gets a second name instead of a copy.
  struct stat target {
  }, place{};
  if (!near.empty() && ::stat(near.c_str(), &target) == 0 &&
      (::stat(temporary.c_str(), &place) != 0 || place.st_dev != target.st_dev)) {
    std::string own = UserCacheDirectory() + "tozuk";
    if (MakeDirectories(own) && ::stat(own.c_str(), &place) == 0 && place.st_dev == target.st_dev)
      parent = own;
  }
  std::string name = WithTrailingSlash(parent) + std::string(prefix) + "XXXXXX";
  if (::mkdtemp(name.data()) == nullptr) return std::nullopt;  // mode 0700
  return WithTrailingSlash(name);
}

namespace {

// Empties the directory fd (closed here), the directories in it too; links
// are removed, never followed.
bool EmptyDirectory(int fd) {
  DIR* listing = ::fdopendir(fd);
  if (listing == nullptr) {
    ::close(fd);
    return false;
  }
  bool removed = true;
  while (dirent* entry = ::readdir(listing)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (::unlinkat(fd, entry->d_name, 0) == 0) continue;
    int inner = errno == EISDIR
                    ? ::openat(fd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                    : -1;
    if (inner < 0 || !EmptyDirectory(inner) || ::unlinkat(fd, entry->d_name, AT_REMOVEDIR) != 0)
      removed = false;
  }
  ::closedir(listing);
  return removed;
}

}  // namespace

bool RemovePrivateDirectory(const std::string& directory) {
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  bool emptied = EmptyDirectory(fd);
  return ::rmdir(directory.c_str()) == 0 && emptied;
}

std::string CurrentWorkingDirectory() {
  std::vector<char> buffer(PATH_MAX);
  if (::getcwd(buffer.data(), buffer.size()) == nullptr) return {};
  return WithTrailingSlash(buffer.data());
}

std::string ExecutablePath() {
  std::vector<char> buffer(PATH_MAX);
  ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return {};
  return std::string(buffer.data(), static_cast<size_t>(length));
}

std::optional<std::string> EnvironmentValue(const char* name) {
  const char* value = ::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::string HomeDirectory() {
  auto home = EnvironmentValue("HOME");
  if (home && !home->empty()) return WithTrailingSlash(*home);
  if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
    return WithTrailingSlash(entry->pw_dir);
  return "/";
}

namespace {

// A base directory of the desktop's: the variable's value, or the default
// under the home directory. Relative values do not count.
std::string XdgBaseDirectory(const char* variable, const char* under_home) {
  auto value = EnvironmentValue(variable);
  if (value && !value->empty() && value->front() == '/') return WithTrailingSlash(*value);
  return HomeDirectory() + under_home;
}

}  // namespace

std::string UserConfigDirectory() { return XdgBaseDirectory("XDG_CONFIG_HOME", ".config/"); }

std::string UserDataDirectory() { return XdgBaseDirectory("XDG_DATA_HOME", ".local/share/"); }

bool PreparePrivateFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) return false;
  struct stat info;
  bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  ::close(fd);
  return regular;
}

}  // namespace platform

namespace platform {

bool OutputFile::CopyFrom(InputFile& source) {
  std::vector<uint8_t> buffer(size_t{1} << 20);
  for (;;) {
    long got = source.Read(buffer.data(), buffer.size());
    if (got <= 0) return got == 0;
    std::string_view bytes(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(got));
    if (Write(bytes) < bytes.size()) return false;
  }
}

namespace {

class PosixInputFile final : public InputFile {
 public:
  explicit PosixInputFile(int fd) : fd_(fd) {}
  ~PosixInputFile() override { ::close(fd_); }
  int fd() const { return fd_; }
  long Read(uint8_t* buffer, size_t size) override {
    for (;;) {
      ssize_t got = ::read(fd_, buffer, size);
      if (got < 0 && errno == EINTR) continue;
      return static_cast<long>(got);
    }
  }

 private:
  int fd_;
};

class PosixOutputFile final : public OutputFile {
 public:
  explicit PosixOutputFile(int fd) : fd_(fd) {}
  ~PosixOutputFile() override { Close(); }
  size_t Write(std::string_view bytes) override {
    size_t total = 0;
    while (total < bytes.size()) {
      ssize_t written = ::write(fd_, bytes.data() + total, bytes.size() - total);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) break;
      total += static_cast<size_t>(written);
    }
    size_ += total;
    return total;
  }
  uint64_t Size() const override { return size_; }
  bool CopyFrom(InputFile& source) override {
    auto* file = dynamic_cast<PosixInputFile*>(&source);
    // In the kernel: no copy through this process, a clone where the file
    // system can.
    while (file != nullptr) {
      ssize_t copied = ::copy_file_range(file->fd(), nullptr, fd_, nullptr, size_t{1} << 30, 0);
      if (copied == 0) return true;
      if (copied > 0) {
        size_ += static_cast<uint64_t>(copied);
        continue;
      }
      if (errno == EINTR) continue;
      // Across file systems of older kernels, or where it is not offered:
      // the plain copy goes on from where this one stopped.
      if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
      break;
    }
    return OutputFile::CopyFrom(source);
  }
  bool Close() override {
    if (fd_ < 0) return true;
    bool closed = ::close(fd_) == 0;
    fd_ = -1;
    return closed;
  }
  // The descriptor goes to the caller, open.
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
  uint64_t size_ = 0;
};

}  // namespace

std::unique_ptr<OutputFile> OpenOutputFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  return std::make_unique<PosixOutputFile>(fd);
}

namespace {

constexpr std::string_view kCopyPrefix = ".tozuk-copy-";

// Gives the unnamed file fd a name that no file has (EEXIST otherwise).
bool LinkUnnamedFile(int fd, const std::string& name) {
  return ::linkat(AT_FDCWD, DescriptorPath(fd).c_str(), AT_FDCWD, name.c_str(),
                  AT_SYMLINK_FOLLOW) == 0;
}

// Gives the unnamed file fd the name target, replacing what is there:
// linked under a hidden name first, then moved over it.
bool NameUnnamedFile(int fd, const std::string& target) {
  // A new name is given at once; a name in use is replaced in one step.
  if (LinkUnnamedFile(fd, target)) return true;
  if (errno != EEXIST) return false;
  std::string hidden;
  for (int attempt = 0; attempt < 100; ++attempt) {
    int probe = MakeUniqueFile(DirectoryOf(target) + std::string(kCopyPrefix), hidden);
    if (probe < 0) return false;
    ::close(probe);
    ::unlink(hidden.c_str());
    if (LinkUnnamedFile(fd, hidden)) break;
    if (errno != EEXIST) return false;
    hidden.clear();
  }
  if (hidden.empty()) return false;
  if (::rename(hidden.c_str(), target.c_str()) == 0) return true;
  ::unlink(hidden.c_str());
  return false;
}

// Names a staged file target only where no file has that name: in one step
// where the file system can (a second link, or a move that refuses to
// replace), by a look and a move where it cannot (FAT), which the order's
// directory lock keeps other senders out of.
bool NameKeepingExisting(int fd, const std::string& staged, const std::string& target) {
  if (staged.empty()) return LinkUnnamedFile(fd, target);
  if (::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (::link(staged.c_str(), target.c_str()) == 0) {
    // The hidden second name only costs a look by the next cleaner.
    ::unlink(staged.c_str());
    return true;
  }
  if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return false;
  struct stat there;
  if (::lstat(target.c_str(), &there) == 0 || errno != ENOENT) return false;
  return ::rename(staged.c_str(), target.c_str()) == 0;
}

// Written without a name (or under a hidden, locked one where the file
// system has no unnamed files) beside the target, moved into place only when
// complete: the target is the whole new file or what it was before. A file
// of a batch is moved into place by the batch.
class StagedOutputFile final : public OutputFile {
 public:
  // staged: the hidden name, empty for an unnamed file.
  StagedOutputFile(int fd, std::string staged, std::string target, StagedBatch* batch)
      : file_(fd), fd_(fd), staged_(std::move(staged)), target_(std::move(target)), batch_(batch) {}
  ~StagedOutputFile() override {
    if (!placed_) {
      file_.Close();
      if (!staged_.empty()) ::unlink(staged_.c_str());
    }
  }
  size_t Write(std::string_view bytes) override {
    size_t written = file_.Write(bytes);
    if (written < bytes.size()) failed_ = true;
    return written;
  }
  uint64_t Size() const override { return file_.Size(); }
  bool CopyFrom(InputFile& source) override {
    if (!file_.CopyFrom(source)) failed_ = true;
    return !failed_;
  }
  bool Close() override {
    if (placed_) return true;
    if (batch_ != nullptr && !failed_) {
      placed_ = true;
      return batch_->Hold({file_.Release(), staged_, target_});
    }
    bool ok = !failed_ && ::fsync(fd_) == 0;
    if (staged_.empty()) ok = ok && NameUnnamedFile(fd_, target_);
    ok = file_.Close() && ok;
    if (!staged_.empty()) ok = ok && ::rename(staged_.c_str(), target_.c_str()) == 0;
    if (!ok) {
      if (!staged_.empty()) ::unlink(staged_.c_str());
      failed_ = true;
      return false;
    }
    placed_ = true;
    SyncDirectory(DirectoryOf(target_));
    return true;
  }

 private:
  PosixOutputFile file_;
  int fd_;
  std::string staged_, target_;
  StagedBatch* batch_;
  bool failed_ = false;
  bool placed_ = false;
};

std::unique_ptr<OutputFile> OpenStaged(const std::string& path, StagedBatch* batch) {
  std::string staged;
  int fd = OpenUnnamedFile(DirectoryOf(path), O_WRONLY);
  if (fd < 0) fd = OpenLockedNamedFile(DirectoryOf(path) + std::string(kCopyPrefix), staged);
  if (fd < 0) return nullptr;
  return std::make_unique<StagedOutputFile>(fd, std::move(staged), path, batch);
}

// Far below the usual limit of open descriptors, and enough that one sync
// serves a whole order of small files.
constexpr size_t kMostHeldFiles = 160;

}  // namespace

bool SyncDirectory(const std::string& directory) {
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool synced = ::fsync(fd) == 0;
  return ::close(fd) == 0 && synced;
}

std::unique_ptr<OutputFile> OpenStagedOutputFile(const std::string& path) {
  return OpenStaged(path, nullptr);
}

std::unique_ptr<OutputFile> StagedBatch::Open(const std::string& path) {
  return OpenStaged(path, this);
}

bool StagedBatch::Hold(HeldFile file) {
  held_.push_back(std::move(file));
  return held_.size() < kMostHeldFiles || Commit();
}

bool StagedBatch::Commit() {
  // One sync per file system: the bytes and sizes of every held file are on
  // the disk before any of them gets a name.
  std::vector<dev_t> synced;
  bool ok = true;
  for (const HeldFile& file : held_) {
    struct stat info;
    if (::fstat(file.fd, &info) != 0) {
      ok = false;
      break;
    }
    if (std::find(synced.begin(), synced.end(), info.st_dev) != synced.end()) continue;
    ok = ::syncfs(file.fd) == 0;
    synced.push_back(info.st_dev);
  }
  if (!ok) {
    Abandon();
    return false;
  }
  std::vector<std::string> directories;
  // After a name that could not be given none is: files of two writers
  // never end up side by side as if of one.
  for (HeldFile& file : held_) {
    bool named = ok && NameKeepingExisting(file.fd, file.staged, file.target);
    ::close(file.fd);
    if (!named && !file.staged.empty()) ::unlink(file.staged.c_str());
    ok = ok && named;
    std::string directory = DirectoryOf(file.target);
    if (std::find(directories.begin(), directories.end(), directory) == directories.end())
      directories.push_back(directory);
  }
  held_.clear();
  for (const std::string& directory : directories) ok = SyncDirectory(directory) && ok;
  return ok;
}

void StagedBatch::Abandon() {
  for (const HeldFile& file : held_) {
    ::close(file.fd);
    if (!file.staged.empty()) ::unlink(file.staged.c_str());
  }
  held_.clear();
}

void RemoveStaleCopies(const std::string& directory) {
  RemoveUnlockedFiles(directory, kCopyPrefix);
}

std::unique_ptr<InputFile> OpenInputFile(const std::string& path) {
  int fd = OpenRegularFile(path);
  if (fd < 0) return nullptr;
  return std::make_unique<PosixInputFile>(fd);
}

std::unique_ptr<InputFile> OpenStandardInput() {
  int fd = ::fcntl(0, F_DUPFD_CLOEXEC, 3);
  if (fd < 0) return nullptr;
  return std::make_unique<PosixInputFile>(fd);
}

FileStatus StatFile(const std::string& path) {
  FileStatus status;
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return status;
  status.exists = true;
  status.regular = S_ISREG(info.st_mode);
  status.readable = ::access(path.c_str(), R_OK) == 0;
  status.others_may_read = (info.st_mode & (S_IRGRP | S_IROTH)) != 0;
  status.size = info.st_size > 0 ? static_cast<uint64_t>(info.st_size) : 0;
  status.modified_ns = int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
  return status;
}

}  // namespace platform
