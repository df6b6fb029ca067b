// Where the bureau's printer queue puts a user's printed jobs: the
// profile's PrintDirectory, else ~/Zukora.
#pragma once

#include <string>

#include "base/settings.h"

namespace shell {

inline constexpr const char* kKeyPrintDirectory = "PrintDirectory";

// The directory for the stored value (empty: the default; a leading "~/"
// is the home), with a trailing slash.
std::string PrintDirectoryFrom(const std::string& home, const std::string& stored);
// The user's own, as the profile in use says.
std::string PrintDirectoryOf(Settings& settings, const platform::StringTable& strings);
// The same as the user's own profile (home/.config/tozuk/TOZUK.INI) says,
// for a program that runs outside the user's session (the queue's backend).
std::string PrintDirectoryOf(const std::string& home);

}  // namespace shell
