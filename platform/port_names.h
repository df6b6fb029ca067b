// Serial port names as the settings store them, mapped onto device paths.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// "COMn:" (n from 1, case and colon optional) is /dev/ttyS(n-1); a name that
// begins with "/" is a device path used as it is; anything else names no port.
std::optional<std::string> PortDevicePath(std::string_view port_name);

struct NetworkAddress {
  std::string host;
  std::string port;  // a number from 1 to 65535
  bool tls = false;  // a private connection, the host's certificate verified
};
// "tcp:HOST:PORT" or "tls:HOST:PORT" (the prefix in any case) names a
// connection to a host instead of a serial device, in the clear or over TLS;
// HOST may be a name, an IPv4 address or an IPv6 address in brackets.
std::optional<NetworkAddress> PortNetworkAddress(std::string_view port_name);

// True when the name is a serial device's or a connection's.
inline bool IsPortName(std::string_view port_name) {
  return PortDevicePath(port_name) || PortNetworkAddress(port_name);
}

}  // namespace platform
