// How ToZUK reaches the service by modem: the active values derived from the
// standard (R) and special (S) settings texts.
#pragma once

#include <cstdint>
#include <string>

#include "base/settings.h"
#include "line/line_settings.h"
#include "orderdata/order_values.h"
#include "platform/string_table.h"

namespace comms {

inline constexpr uint16_t kSpeedTable[] = {300, 600, 1200, 2400, 4800, 9600, 14400, 19200};
// An order's time on a line of no known speed is that of the slowest.
static_assert(kSpeedTable[0] == orderdata::kSlowestLineSpeed);

// The line's part (the port, the speed, the modem's texts; the CA file from
// host.ini's CAFile) and what the dialling and the login add.
struct CommSettings : line::LineSettings {
  char DialLetter = 'T';  // 'T' tone, 'P' pulse
  bool International = false;
  uint16_t BaseDelay = 0;    // seconds
  uint16_t OffsetDelay = 0;  // seconds
  bool Special = false;      // the special parameter set is in force
  // The files of an order go in one Kermit transaction: on network links
  // unless KermitBatch says off, on modem lines only where it says on.
  bool BatchOnNetwork = true;
  bool BatchOnModem = false;
};

// Derives the active values from settings.standard_text and special_text; in
// standard mode the built-in special text and response lists stand in.
CommSettings ApplyCommSettings(const shell::Settings& settings,
                               const platform::StringTable& strings);

}  // namespace comms
