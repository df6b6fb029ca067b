// File and process services of the host system, as the rest of ToZUK needs them.
// Paths are native (UTF-8, "/" as separator); directories end in "/" where noted.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The path with a "/" at its end.
std::string WithTrailingSlash(std::string path);

std::optional<std::string> ReadWholeFile(const std::string& path);

// Replaces the file's content in one step: a temporary file in the same
// directory is written, flushed and renamed over the target, so readers see
// either the old or the new content. An existing file keeps its mode; a new one
// gets mode 0600.
bool ReplaceFile(const std::string& path, std::string_view bytes);

bool CanOpenForReading(const std::string& path);
// Creates an empty file when none exists; an existing file is left untouched.
bool CreateFileIfMissing(const std::string& path);
bool FileExists(const std::string& path);
bool DeleteFile(const std::string& path);
bool IsDirectory(const std::string& path);
// Creates the directory and any missing parents (mode 0700 for new ones).
bool MakeDirectories(const std::string& path);

// True when a file can be created in the directory. The probe file has a name
// of its own making that cannot collide with an existing file, and is removed.
bool ProbeWritableDirectory(const std::string& directory);

// Creates an empty temporary file in $TMPDIR (default /tmp), mode 0600, whose
// name starts with prefix; returns its path.
std::optional<std::string> CreateTempFile(std::string_view prefix);

// The working directory, ending in "/"; empty when it cannot be determined.
std::string CurrentWorkingDirectory();
// The path of the running executable; empty when unknown.
std::string ExecutablePath();
std::optional<std::string> EnvironmentValue(const char* name);
// The user's home directory, ending in "/".
std::string HomeDirectory();
// $XDG_CONFIG_HOME (default ~/.config/), ending in "/".
std::string UserConfigDirectory();

}  // namespace platform

namespace platform {

// A file written from the start, in binary.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  // The bytes written; fewer than given on a full disk or an error.
  virtual size_t Write(std::string_view bytes) = 0;
  virtual uint64_t Size() const = 0;
  virtual bool Close() = 0;
};

// Opens the file for writing, created or truncated; an existing file keeps
// its mode, a new one gets 0600. nullptr when it cannot be opened.
std::unique_ptr<OutputFile> OpenOutputFile(const std::string& path);

// A new file that appears under path, replacing what is there, only when
// Close succeeds after every byte was written; a failed or abandoned file
// leaves nothing behind. Mode as a copy made by cp.
std::unique_ptr<OutputFile> OpenStagedOutputFile(const std::string& path);

}  // namespace platform

namespace platform {

// A file read from the start, in binary.
class InputFile {
 public:
  virtual ~InputFile() = default;
  // The bytes read into buffer; 0 at the end of the file, -1 on a read error.
  virtual long Read(uint8_t* buffer, size_t size) = 0;
};

std::unique_ptr<InputFile> OpenInputFile(const std::string& path);

struct FileStatus {
  bool exists = false;
  bool regular = false;          // an ordinary file, not a directory or a device
  bool readable = false;         // the user may read it
  bool others_may_read = false;  // its group or everybody may read it
  uint64_t size = 0;
};
FileStatus StatFile(const std::string& path);

}  // namespace platform
