// File and process services of the host system, as the rest of ToZUK needs them.
// Paths are native (UTF-8, "/" as separator); directories end in "/" where noted.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The path with a "/" at its end.
std::string WithTrailingSlash(std::string path);

// The bytes of a regular file (or a link to one); nullopt for anything else
// (a FIFO, a device, a directory), which is never read from.
std::optional<std::string> ReadWholeFile(const std::string& path);
// At most size bytes of such a file from offset on (fewer at its end).
std::optional<std::string> ReadFileRange(const std::string& path, uint64_t offset, size_t size);

// Replaces the file's content in one step: a temporary file (".tozuk-" and
// six characters) in the same directory is written and synced, renamed over
// the target and the directory synced, so readers see either the old or the
// new content, also after a power cut. An existing file keeps its mode; a new
// one gets mode 0600. On failure, reason (when given) says why.
bool ReplaceFile(const std::string& path, std::string_view bytes, std::string* reason = nullptr);

// Removes what ReplaceFile left in the directory when the program was killed
// during a write: its temporary files older than min_age_seconds (younger
// ones may belong to a copy that is writing now).
void RemoveStaleReplacements(const std::string& directory, int min_age_seconds);

// Holds an exclusive advisory lock on a lock file beside path while it
// lives, so that read-modify-write cycles of two programs do not interleave.
class FileLock {
 public:
  explicit FileLock(const std::string& path);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_ = -1;
};

// An exclusive lock on one byte of a lock file, held while the object lives
// and dropped by the system when its holder dies; another program, or
// another part of this one, tests it with IsByteLocked. Null when the lock
// file cannot be made or the byte is locked already.
class ByteLock {
 public:
  static std::unique_ptr<ByteLock> Take(const std::string& path, uint64_t offset);
  ~ByteLock();
  ByteLock(const ByteLock&) = delete;
  ByteLock& operator=(const ByteLock&) = delete;

 private:
  explicit ByteLock(int fd) : fd_(fd) {}
  int fd_;
};
bool IsByteLocked(const std::string& path, uint64_t offset);

// Held while one order is written into a directory, so that senders side by
// side do not mix their files there: a hidden lock file in the directory
// (seen by every machine that shares it), whose lock the system drops when
// its holder dies, removed when released. Null when it is not taken; busy
// then tells whether another holds it (or the lock file cannot be made).
class DirectoryLock {
 public:
  static constexpr const char* kFileName = ".tozuk-order.lock";
  static std::unique_ptr<DirectoryLock> Take(const std::string& directory, bool& busy);
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

 private:
  DirectoryLock(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_;
  std::string path_;
};

bool CanOpenForReading(const std::string& path);
// Creates an empty file when none exists; an existing file is left untouched.
bool CreateFileIfMissing(const std::string& path);
bool FileExists(const std::string& path);
bool DeleteFile(const std::string& path);
// A second name for the file (a hard link), or a copy where the file system
// has no links; false when neither can be made.
bool LinkOrCopyFile(const std::string& from, const std::string& to);
// The path with every symbolic link and "." or ".." resolved; nullopt when
// it names nothing.
std::optional<std::string> ResolvedPath(const std::string& path);
bool IsDirectory(const std::string& path);
// Creates the directory and any missing parents (mode 0700 for new ones).
bool MakeDirectories(const std::string& path);

// True when a file can be created in the directory. The probe file has a name
// of its own making that cannot collide with an existing file, and is removed.
bool ProbeWritableDirectory(const std::string& directory);

// Creates an empty temporary file in $TMPDIR (default /tmp), mode 0600, whose
// name starts with prefix; returns its path.
std::optional<std::string> CreateTempFile(std::string_view prefix);

// A temporary file for what must not outlive the program (an order header
// with a card number): unnamed where the file system allows, so that even a
// killed program leaves nothing; otherwise named and locked, and removed by
// RemoveStaleSecretFiles at a later start. It lies in $XDG_RUNTIME_DIR/tozuk
// (mode 0700) when there is one, else in $TMPDIR. path() opens it while the
// object lives.
class SecretFile {
 public:
  ~SecretFile();
  SecretFile(const SecretFile&) = delete;
  SecretFile& operator=(const SecretFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  SecretFile() = default;
  friend std::unique_ptr<SecretFile> CreateSecretFile();
  int fd_ = -1;
  std::string path_;
  std::string named_;  // the name of the fallback, empty for an unnamed file
};
std::unique_ptr<SecretFile> CreateSecretFile();
void RemoveStaleSecretFiles();

// Makes directory (mode 0700) when missing; true when it is a directory of
// this user's, closed to others (its mode is tightened when it was not).
bool PreparePrivateDirectory(const std::string& directory);

// A new directory that only this user can enter (mode 0700), whose name
// starts with prefix; its path ends in "/". It lies in $TMPDIR (default
// /tmp), or in the user's cache ($XDG_CACHE_HOME/tozuk) where that, unlike
// $TMPDIR, is on the file system of near.
std::optional<std::string> CreatePrivateDirectory(std::string_view prefix,
                                                  const std::string& near = {});
// Removes such a directory with the files in it (never following a link);
// true when nothing of it is left.
bool RemovePrivateDirectory(const std::string& directory);

// Such a directory for as long as the object lives, removed with it. Its
// owner holds a lock in it, so that a later start can tell the directory of
// a program that was killed (RemoveStalePrivateDirectories) from that of a
// copy that runs.
class PrivateDirectory {
 public:
  static std::unique_ptr<PrivateDirectory> Create(std::string_view prefix,
                                                  const std::string& near = {});
  ~PrivateDirectory();
  PrivateDirectory(const PrivateDirectory&) = delete;
  PrivateDirectory& operator=(const PrivateDirectory&) = delete;
  const std::string& path() const { return path_; }

 private:
  PrivateDirectory(std::string path, int lock) : path_(std::move(path)), lock_(lock) {}
  std::string path_;
  int lock_;
};
// Removes the private directories of the prefixes, in $TMPDIR and in the
// user's cache, whose owner is gone.
void RemoveStalePrivateDirectories(std::initializer_list<std::string_view> prefixes);

// The working directory, ending in "/"; empty when it cannot be determined.
std::string CurrentWorkingDirectory();
// The path of the running executable; empty when unknown.
std::string ExecutablePath();
std::optional<std::string> EnvironmentValue(const char* name);
// The user's home directory, ending in "/".
std::string HomeDirectory();
// $XDG_CONFIG_HOME (default ~/.config/), ending in "/".
std::string UserConfigDirectory();
// $XDG_DATA_HOME (default ~/.local/share/), ending in "/".
std::string UserDataDirectory();

// Creates path as an empty file only this user can read (mode 0600) when
// nothing is there; true when it is a regular file (never through a link).
bool PreparePrivateFile(const std::string& path);

// The desktop's Trash, as the file manager keeps it: whether the file can
// go there (a trash on its file system can be used), and moving it there.
bool CanMoveToTrash(const std::string& path);
bool MoveToTrash(const std::string& path);

}  // namespace platform

namespace platform {

class InputFile;

// A file written from the start, in binary.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  // The bytes written; fewer than given on a full disk or an error.
  virtual size_t Write(std::string_view bytes) = 0;
  virtual uint64_t Size() const = 0;
  virtual bool Close() = 0;
  // Appends the rest of source; false on a read or write error. In large
  // pieces, and in the kernel where both are files of the system.
  virtual bool CopyFrom(InputFile& source);
};

// Opens the file for writing, created or truncated; an existing file keeps
// its mode, a new one gets 0600. nullptr when it cannot be opened.
std::unique_ptr<OutputFile> OpenOutputFile(const std::string& path);

// A new file that appears under path, replacing what is there, only when
// Close succeeds after every byte was written (and was synced to the disk,
// with its name); a failed or abandoned file leaves nothing behind, and
// where the file system has unnamed files, nor does a killed program. Mode
// 0600: an order's files can hold a card number.
std::unique_ptr<OutputFile> OpenStagedOutputFile(const std::string& path);

// Staged files that appear together: a file's Close only hands it to the
// batch, and Commit makes the bytes of every file handed over durable with
// one sync of their file system before it names them and syncs their
// directories. Many small files cost one flush of the disk, not one each,
// and a name never shows a file whose bytes could still be lost. A name
// that exists is never replaced: it fails the commit, and whoever made it
// keeps it. What is never committed leaves nothing behind.
class StagedBatch {
 public:
  StagedBatch() = default;
  StagedBatch(const StagedBatch&) = delete;
  StagedBatch& operator=(const StagedBatch&) = delete;
  ~StagedBatch() { Abandon(); }

  std::unique_ptr<OutputFile> Open(const std::string& path);
  // False when a sync or a name failed (or was taken); the files before
  // that name have theirs, the others are dropped.
  bool Commit();
  // Drops the files handed over and not yet committed.
  void Abandon();

  // A closed file waiting for its name (staged: its hidden name, empty for
  // an unnamed file).
  struct HeldFile {
    int fd;
    std::string staged, target;
  };
  // Takes over a closed file; commits at once when the batch holds as many
  // open files as it keeps.
  bool Hold(HeldFile file);

 private:
  std::vector<HeldFile> held_;
};

// Makes the names created in directory durable; false when the system
// could not.
bool SyncDirectory(const std::string& directory);
// Removes the partial copies that killed programs left in directory (those
// whose writer is gone).
void RemoveStaleCopies(const std::string& directory);

}  // namespace platform

namespace platform {

// A file read from the start, in binary.
class InputFile {
 public:
  virtual ~InputFile() = default;
  // The bytes read into buffer; 0 at the end of the file, -1 on a read error.
  virtual long Read(uint8_t* buffer, size_t size) = 0;
};

// Only a regular file (or a link to one) is opened, and never in a way
// that waits: a FIFO or a device in its place, which could block or never
// end, gives nullptr.
std::unique_ptr<InputFile> OpenInputFile(const std::string& path);
// What this program is given on its standard input (a pipe, a file), read
// to its end.
std::unique_ptr<InputFile> OpenStandardInput();

struct FileStatus {
  bool exists = false;
  bool regular = false;          // an ordinary file, not a directory or a device
  bool readable = false;         // the user may read it
  bool others_may_read = false;  // its group or everybody may read it
  uint64_t size = 0;
  int64_t modified_ns = 0;  // the last write, in nanoseconds since 1970
};
FileStatus StatFile(const std::string& path);

}  // namespace platform
