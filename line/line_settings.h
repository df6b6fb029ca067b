// What the line and the modem scripts need to know of the port and the modem.
#pragma once

#include <cstdint>
#include <string>

#include "kermit/prefixing.h"

namespace line {

struct LineSettings {
  uint16_t LineSpeed = 1200;  // bits per second
  std::string PortName;       // "COMn:", a device path, tcp:HOST:PORT or tls:HOST:PORT
  bool HardwareHandshake = false;
  // The control characters the data's packets prefix on this line (a
  // network link prefixes only the framing's whatever it says).
  kermit::Prefixing Prefixing = kermit::Prefixing::kEvery;
  std::string InitString;  // modem script texts
  std::string DialPrefix;
  std::string HangupString;
  std::string ConnectResponses;  // FieldLists of modem answers
  std::string FailureResponses;
  std::string TlsCaFile;  // what a tls: port's host is verified against
};

}  // namespace line
