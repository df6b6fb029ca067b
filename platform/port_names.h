// Serial port names as the settings store them, mapped onto device paths.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// "COMn:" (n from 1, case and colon optional) is /dev/ttyS(n-1); a name that
// begins with "/" is a device path used as it is; anything else names no port.
std::optional<std::string> PortDevicePath(std::string_view port_name);

}  // namespace platform
