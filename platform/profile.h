// Profile files with the reading and writing rules of the Windows profile
// functions: sections and keys compared without regard to case, values
// trimmed, every other line of the file kept as it was.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The value of key, or def when the key (or the file) is missing; cut to
// size - 1 characters as a buffer of size bytes would hold it.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view def, size_t size, const std::string& path);

// The leading decimal number of the value; def when the key is missing or
// empty; 0 when the value does not start with a number.
int GetPrivateProfileInt(std::string_view section, std::string_view key, int def,
                         const std::string& path);

// Writes or replaces the key, creating the section and the file when missing.
// The file is replaced through a temporary file and a rename, under a lock
// so that two programs writing keys at once lose none. An existing file that
// cannot be read, or is no regular file, is never replaced. When the write
// fails, reason (when given) says why; it stays empty when the key itself
// was refused.
bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::string& path,
                               std::string* reason = nullptr);

}  // namespace platform
