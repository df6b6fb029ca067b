#include "platform/port_names.h"

#include "platform/ini_document.h"

namespace platform {

std::optional<std::string> PortDevicePath(std::string_view port_name) {
  if (!port_name.empty() && port_name.front() == '/') return std::string(port_name);
  if (port_name.size() < 4 || !EqualsIgnoringCase(port_name.substr(0, 3), "COM"))
    return std::nullopt;
  std::string_view digits = port_name.substr(3);
  if (digits.back() == ':') digits.remove_suffix(1);
  if (digits.empty() || digits.size() > 3 || digits.front() == '0') return std::nullopt;
  unsigned number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + static_cast<unsigned>(c - '0');
  }
  return "/dev/ttyS" + std::to_string(number - 1);
}

}  // namespace platform
