/*
 * Takes port names apart by their text alone: PortDevicePath turns a serial name into a device
 * path, PortNetworkAddress splits a network name into host and port. Neither checks that the
 * target exists.
 */
#include "platform/port_names.h"

#include "platform/ini_document.h"

namespace platform {

std::optional<std::string> PortDevicePath(std::string_view port_name) {
  if (!port_name.empty() && port_name.front() == '/') return std::string(port_name);
  if (port_name.size() < 4 || !EqualsIgnoringCase(port_name.substr(0, 3), "COM"))
    return std::nullopt;
  std::string_view digits = port_name.substr(3);
  if (digits.back() == ':') digits.remove_suffix(1);
  // "COM:" has lost its colon and is empty here. Barring a leading zero keeps number at 1 or more,
  // so the subtraction below cannot wrap: "COM1:" gives "/dev/ttyS0".
  if (digits.empty() || digits.size() > 3 || digits.front() == '0') return std::nullopt;
  unsigned number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + static_cast<unsigned>(c - '0');
  }
  return "/dev/ttyS" + std::to_string(number - 1);
}

std::optional<NetworkAddress> PortNetworkAddress(std::string_view port_name) {
  if (port_name.size() < 4) return std::nullopt;
  bool tls = EqualsIgnoringCase(port_name.substr(0, 4), "tls:");
  if (!tls && !EqualsIgnoringCase(port_name.substr(0, 4), "tcp:")) return std::nullopt;
  std::string_view rest = port_name.substr(4);
  // The last colon splits, so a bracketed host keeps its own: "tcp:[::1]:9100" gives "::1" and
  // "9100".
  size_t colon = rest.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  std::string_view host = rest.substr(0, colon), port = rest.substr(colon + 1);
  if (host.front() == '[') {
    if (host.size() < 3 || host.back() != ']') return std::nullopt;
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string_view::npos) {
    return std::nullopt;  // an IPv6 address goes in brackets
  }
  // Five digits at most keep number from overflowing before the range check, and barring a leading
  // zero excludes port 0.
  if (port.empty() || port.size() > 5 || port.front() == '0') return std::nullopt;
  unsigned number = 0;
  for (char c : port) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + static_cast<unsigned>(c - '0');
  }
  if (number > 65535) return std::nullopt;
  return NetworkAddress{std::string(host), std::string(port), tls};
}

}  // namespace platform
