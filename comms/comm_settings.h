// How ToZUK reaches the service by modem: the active values derived from the
// standard (R) and special (S) settings texts.
#pragma once

#include <cstdint>
#include <string>

#include "platform/string_table.h"
#include "shell/core/settings.h"

namespace comms {

inline constexpr uint16_t kSpeedTable[] = {300, 600, 1200, 2400, 4800, 9600, 14400, 19200};

struct CommSettings {
  uint16_t LineSpeed = 1200;  // bits per second
  char DialLetter = 'T';      // 'T' tone, 'P' pulse
  std::string PortName;       // "COMn:" or a device path
  bool HardwareHandshake = false;
  bool International = false;
  uint16_t BaseDelay = 0;    // seconds
  uint16_t OffsetDelay = 0;  // seconds
  std::string InitString;    // modem script texts
  std::string DialPrefix;
  std::string HangupString;
  std::string ConnectResponses;  // FieldLists of modem answers
  std::string FailureResponses;
  bool Special = false;   // the special parameter set is in force
  std::string TlsCaFile;  // host.ini's CAFile: what a tls: port's host is verified against
};

// Derives the active values from settings.standard_text and special_text; in
// standard mode the built-in special text and response lists stand in.
CommSettings ApplyCommSettings(const shell::Settings& settings,
                               const platform::StringTable& strings);

}  // namespace comms
