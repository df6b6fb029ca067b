/*
 * Reads and changes single keys of a profile file, loading the whole file anew on each call. The
 * getters share FindValue and take no lock. Both writers end in UpdatePrivateProfileString, which
 * locks, reads, lets a callback choose the value and replaces the file only when its bytes would
 * change.
 */
#include "platform/profile.h"

#include <optional>

#include "platform/file_system.h"
#include "platform/ini_document.h"
#include "platform/utf8.h"

namespace platform {
namespace {

// An unreadable file and a missing key both give nullopt, so the getters answer either with the
// default.
std::optional<std::string> FindValue(std::string_view section, std::string_view key,
                                     const std::string& path) {
  auto bytes = ReadWholeFile(path);
  if (!bytes) return std::nullopt;
  return IniDocument(*bytes).Find(section, key);
}

// A buffer of size bytes held size - 1 characters; here they are UTF-8 ones.
std::string CutToBuffer(std::string_view text, size_t size) {
  // Without this, size - 1 would wrap round to the largest size_t and cut nothing.
  if (size == 0) return {};
  return std::string(Utf8Prefix(text, size - 1));
}

}  // namespace

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view def, size_t size, const std::string& path) {
  auto value = FindValue(section, key, path);
  // The default is cut as well; a key that is present but empty gives an empty string, not def.
  return CutToBuffer(value ? std::string_view(*value) : def, size);
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int def,
                         const std::string& path) {
  auto value = FindValue(section, key, path);
  if (!value || value->empty()) return def;
  size_t pos = 0;
  bool negative = (*value)[0] == '-';
  if (negative) pos = 1;
  long long number = 0;
  // "-12ab" gives -12; "+5" stops at once and gives 0.
  for (; pos < value->size() && (*value)[pos] >= '0' && (*value)[pos] <= '9'; ++pos) {
    number = number * 10 + ((*value)[pos] - '0');
    // Checked after each digit, so number cannot overflow: 3000000000 becomes 2147483647, and
    // -3000000000 becomes -2147483647.
    if (number > 0x7fffffff) {  // keep to what an int holds
      number = 0x7fffffff;
      break;
    }
  }
  return static_cast<int>(negative ? -number : number);
}

bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::string& path,
                               std::string* reason) {
  return UpdatePrivateProfileString(
      section, key, path, [value](const auto&) { return std::string(value); }, reason);
}

bool UpdatePrivateProfileString(std::string_view section, std::string_view key,
                                const std::string& path, const ProfileUpdate& update,
                                std::string* reason) {
  // Held from before the read until the return, so update decides on a value that is still
  // current.
  FileLock lock(path);
  auto bytes = ReadWholeFile(path);
  // An existing file that cannot be read must not be replaced by one key.
  if (!bytes && FileExists(path)) {
    if (reason != nullptr)
      *reason = StatFile(path).regular ? "it cannot be read" : "it is not a regular file";
    return false;
  }
  // A missing file counts as an empty document, so the first key creates it.
  IniDocument document(bytes.value_or(std::string()));
  std::optional<std::string> value = update(document.Find(section, key));
  // Declining to write is a success, not a failure.
  if (!value) return true;
  if (!document.Set(section, key, *value)) {
    if (reason != nullptr) *reason = "a value of the profile cannot hold a line end";
    return false;
  }
  // A value written again as it stands costs no sync of the disk.
  std::string updated = document.Bytes();
  if (bytes && updated == *bytes) return true;
  return ReplaceFile(path, updated, reason);
}

}  // namespace platform
