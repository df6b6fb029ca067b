/*
 * Lists directories, matches names against wildcards and tells which drive a directory lies on and
 * of what type. For drives, DriveByMounts lets a TOZUK_DRIVE_TYPES entry win and otherwise takes
 * the deepest mount point above the directory, whose file system type and place decide between
 * remote, removable and fixed. DriveTypeOf and DriveOf read the mount table anew on each call;
 * PickableDrives reads it once and passes it along.
 */
#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/directory.h"
#include "platform/file_system.h"
#include "platform/ini_document.h"

namespace platform {
namespace {

// The slash on both sides keeps "/media2" from counting as below "/media"; a directory counts as
// below itself.
bool IsBelow(const std::string& directory, const std::string& root) {
  return WithTrailingSlash(directory).rfind(WithTrailingSlash(root), 0) == 0;
}

struct Mount {
  std::string point;
  std::string type;
  std::string device;
};

// Mount points are written with octal escapes for blanks and the like.
std::string Unescape(const std::string& field) {
  std::string text;
  for (size_t i = 0; i < field.size(); ++i) {
    // A backslash and three octal digits make one character: "\040" is 32, a blank. A backslash
    // followed by anything else is copied as it stands.
    if (field[i] == '\\' && i + 3 < field.size()) {
      int value = 0;
      bool octal = true;
      for (size_t k = 1; k <= 3; ++k) {
        char c = field[i + k];
        if (c < '0' || c > '7') octal = false;
        value = value * 8 + (c - '0');
      }
      if (octal) {
        text += static_cast<char>(value);
        i += 3;
        continue;
      }
    }
    text += field[i];
  }
  return text;
}

std::vector<Mount> Mounts() {
  std::vector<Mount> mounts;
  std::ifstream table("/proc/self/mounts");
  std::string line;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    Mount mount;
    fields >> mount.device >> mount.point >> mount.type;
    if (!mount.point.empty()) mount.point = Unescape(mount.point);
    mounts.push_back(mount);
  }
  return mounts;
}

// The type is compared whole, which is why names with and without the "fuse." prefix are listed.
bool IsRemoteType(const std::string& type) {
  static const char* const kRemote[] = {"nfs",   "nfs4",        "cifs",      "smb3", "smbfs",
                                        "9p",    "fuse.sshfs",  "sshfs",     "afs",  "ncpfs",
                                        "davfs", "fuse.davfs2", "glusterfs", "ceph"};
  return std::find(std::begin(kRemote), std::end(kRemote), type) != std::end(kRemote);
}

// The place of the mount decides here, not the device behind it.
bool IsRemovableMount(const Mount& mount) {
  return IsBelow(mount.point, "/media") || IsBelow(mount.point, "/run/media");
}

struct DriveOverride {
  std::string root;
  DriveType type;
};

// TOZUK_DRIVE_TYPES: "DIR=removable:DIR=remote:DIR=fixed".
std::vector<DriveOverride> DriveOverrides() {
  std::vector<DriveOverride> overrides;
  auto setting = EnvironmentValue("TOZUK_DRIVE_TYPES");
  if (!setting) return overrides;
  std::istringstream items(*setting);
  std::string item;
  while (std::getline(items, item, ':')) {
    // The last "=" splits, so a directory name may hold one; a ":" cannot occur in it, since it
    // ends the item. A kind other than "removable" or "remote" counts as fixed.
    auto equals = item.rfind('=');
    if (equals == std::string::npos) continue;
    std::string kind = item.substr(equals + 1);
    overrides.push_back({item.substr(0, equals), kind == "removable" ? DriveType::kRemovable
                                                 : kind == "remote"  ? DriveType::kRemote
                                                                     : DriveType::kFixed});
  }
  return overrides;
}

// The longest overriding root above the directory, with its type.
std::optional<Drive> OverriddenDrive(const std::string& directory) {
  std::optional<Drive> drive;
  for (const DriveOverride& entry : DriveOverrides()) {
    if (!IsBelow(directory, entry.root)) continue;
    // Both lengths include the final slash. Equal lengths mean the same root, and then the later
    // entry replaces the earlier one.
    if (drive && WithTrailingSlash(entry.root).size() < drive->root.size()) continue;
    drive = Drive{WithTrailingSlash(entry.root), entry.type};
  }
  return drive;
}

// ASCII wildcard match without regard to case.
bool Wildcard(std::string_view text, std::string_view pattern) {
  // Remembers only the last star: on a mismatch that star takes in one more character and matching
  // resumes behind it. With "abcb" against "*b", the first "b" matches but leaves "c" over, so the
  // star grows until it holds "abc" and the last "b" matches.
  size_t t = 0, p = 0, star = std::string_view::npos, resume = 0;
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(text[t]))) {
      ++t;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The text is used up here, so whatever remains of the pattern must have been stars, which match
  // nothing as well.
  return p == pattern.size();
}

std::pair<std::string_view, std::string_view> SplitExtension(std::string_view name) {
  auto dot = name.rfind('.');
  // The last dot splits: "a.tar.gz" gives "a.tar" and "gz". A name without a dot has an empty
  // extension.
  if (dot == std::string_view::npos) return {name, {}};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

}  // namespace

// nullopt means that the directory could not be opened; an empty one gives an empty list. Entries
// come in the order readdir yields them, unsorted.
std::optional<std::vector<DirectoryEntry>> ListDirectory(const std::string& directory) {
  DIR* handle = ::opendir(directory.c_str());
  if (handle == nullptr) return std::nullopt;
  std::vector<DirectoryEntry> entries;
  std::string base = WithTrailingSlash(directory);
  while (const dirent* found = ::readdir(handle)) {
    std::string name = found->d_name;
    // Leaves out "." and ".." along with the hidden files.
    if (name.empty() || name[0] == '.') continue;
    struct stat info;
    // stat follows links, so a link to a directory is listed as a directory, while a dangling link
    // is left out.
    if (::stat((base + name).c_str(), &info) != 0) continue;
    DirectoryEntry entry;
    entry.name = name;
    entry.is_directory = S_ISDIR(info.st_mode);
    entry.is_regular_file = S_ISREG(info.st_mode);
    entry.size = static_cast<uint64_t>(info.st_size);
    struct tm local {};
    time_t modified = info.st_mtime;
    if (::localtime_r(&modified, &local) != nullptr) {
      // tm counts years from 1900 and months from 0.
      entry.year = local.tm_year + 1900;
      entry.month = local.tm_mon + 1;
      entry.day = local.tm_mday;
    }
    entries.push_back(std::move(entry));
  }
  ::closedir(handle);
  return entries;
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
  auto [pattern_base, pattern_extension] = SplitExtension(pattern);
  // A pattern without a dot is held against the whole name, so "*" takes in "a.txt". With a dot,
  // base and extension are matched apart, so "*.*" also takes in "README", whose extension is
  // empty.
  if (pattern.find('.') == std::string_view::npos) return Wildcard(name, pattern);
  auto [name_base, name_extension] = SplitExtension(name);
  return Wildcard(name_base, pattern_base) && Wildcard(name_extension, pattern_extension);
}

namespace {

// The file system the directory lies on, by the mount table.
Drive DriveByMounts(const std::string& directory, const std::vector<Mount>& mounts) {
  if (auto overridden = OverriddenDrive(directory)) return *overridden;
  const Mount* best = nullptr;
  // The longest mount point above the directory wins. At equal length the later line of the table
  // is taken, since a later mount on the same point covers the earlier one.
  for (const Mount& mount : mounts)
    if (IsBelow(directory, mount.point) && (!best || mount.point.size() >= best->point.size()))
      best = &mount;
  // Reached when no mount lies above the directory, for instance when the table could not be read.
  if (best == nullptr) return {"/", DriveType::kFixed};
  DriveType type = IsRemoteType(best->type)  ? DriveType::kRemote
                   : IsRemovableMount(*best) ? DriveType::kRemovable
                                             : DriveType::kFixed;
  return {WithTrailingSlash(best->point), type};
}

DriveType TypeByMounts(const std::string& directory, const std::vector<Mount>& mounts) {
  return DriveByMounts(directory, mounts).type;
}

}  // namespace

DriveType DriveTypeOf(const std::string& directory) { return TypeByMounts(directory, Mounts()); }
Drive DriveOf(const std::string& directory) { return DriveByMounts(directory, Mounts()); }

std::vector<Drive> PickableDrives() {
  const std::vector<Mount> mounts = Mounts();  // read once for every root
  std::vector<Drive> drives = {{"/", TypeByMounts("/", mounts)}};
  // Roots are compared with their final slash, and the first entry for a root stays, so the root
  // directory and the home directory are not listed again when the mounts or overrides name them.
  auto add = [&drives](const std::string& root, DriveType type) {
    std::string with_slash = WithTrailingSlash(root);
    for (const Drive& drive : drives)
      if (drive.root == with_slash) return;
    drives.push_back({with_slash, type});
  };
  add(HomeDirectory(), TypeByMounts(HomeDirectory(), mounts));
  for (const Mount& mount : mounts) {
    if (IsRemoteType(mount.type))
      add(mount.point, DriveType::kRemote);
    else if (IsRemovableMount(mount))
      add(mount.point, DriveType::kRemovable);
  }
  // An override is offered only when its directory exists. Its type comes from TypeByMounts, which
  // consults the overrides first, so the entry's own setting takes effect there.
  for (const DriveOverride& entry : DriveOverrides())
    if (IsDirectory(entry.root)) add(entry.root, TypeByMounts(entry.root, mounts));
  return drives;
}

}  // namespace platform
