// Profile files with the reading and writing rules of the Windows profile
// functions: sections and keys compared without regard to case, values
// trimmed, every other line of the file kept as it was.
#pragma once

#include <functional>
#include <optional>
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
// fails, reason (when given) says why, also when the value itself cannot be
// stored (a line end in it).
bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::string& path,
                               std::string* reason = nullptr);

// Reads the key (nullopt when missing) and writes the value update makes of
// it, both under the lock, so that no other program's write comes between;
// an update of nullopt writes nothing. Fails as WritePrivateProfileString
// does, and reason says so too when the value cannot be stored.
using ProfileUpdate =
    std::function<std::optional<std::string>(const std::optional<std::string>& stored)>;
bool UpdatePrivateProfileString(std::string_view section, std::string_view key,
                                const std::string& path, const ProfileUpdate& update,
                                std::string* reason = nullptr);

}  // namespace platform
