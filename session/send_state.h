// The state a running Send shares between the status window, the serial
// line, the Kermit engine and the delivery: the abort flags that Cancel sets,
// the totals the window shows and the progress it draws.
#pragma once

#include <cstdint>

#include "kermit/transfer_state.h"

namespace session {

using kermit::AbortState;
using kermit::ProgressState;

struct SendTotals {
  uint16_t FileCount = 0;
  uint32_t TotalBytes = 0;
  uint32_t EstimatedMinutes = 0;
  uint16_t SlideFilesSent = 0;
  uint16_t FilesDelivered = 0;
};

}  // namespace session
