// What the line and the modem scripts need to know of the port and the modem.
#pragma once

#include <cstdint>
#include <string>

namespace line {

struct LineSettings {
  uint16_t LineSpeed = 1200;  // bits per second
  std::string PortName;       // "COMn:", a device path, tcp:HOST:PORT or tls:HOST:PORT
  bool HardwareHandshake = false;
  std::string InitString;  // modem script texts
  std::string DialPrefix;
  std::string HangupString;
  std::string ConnectResponses;  // FieldLists of modem answers
  std::string FailureResponses;
  std::string TlsCaFile;  // what a tls: port's host is verified against
};

}  // namespace line
