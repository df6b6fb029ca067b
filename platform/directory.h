// Directory search and the roots of the file systems a user can pick.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct DirectoryEntry {
  std::string name;
  bool is_directory = false;  // after following a symbolic link
  bool is_regular_file = false;
  uint64_t size = 0;
  // Date of the last modification in local time.
  int year = 1980, month = 1, day = 1;
};

// The entries of directory except "." and "..", and except hidden ones (names
// beginning with "."); nullopt when it cannot be read.
std::optional<std::vector<DirectoryEntry>> ListDirectory(const std::string& directory);

// DOS-style name matching without regard to case: the pattern's part before
// its last "." matches the name's part before its last ".", and the same for
// the extensions; "*" and "?" are wildcards, "*.*" matches every name and
// "*." the names without an extension.
bool MatchesPattern(std::string_view name, std::string_view pattern);

enum class DriveType { kFixed, kRemovable, kRemote };

struct Drive {
  std::string root;  // ends in "/"
  DriveType type = DriveType::kFixed;
};

// "/", the home directory and every mounted removable or network file system.
std::vector<Drive> PickableDrives();

// The kind of file system the directory lies on. TOZUK_DRIVE_TYPES
// ("DIR=removable:DIR=remote:...") overrides it for directories below DIR.
DriveType DriveTypeOf(const std::string& directory);
// The same with the root of that file system: its mount point, or the DIR
// of the override.
Drive DriveOf(const std::string& directory);

}  // namespace platform
