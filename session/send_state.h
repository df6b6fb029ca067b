// The state a running Send shares between the status window, the serial
// line, the Kermit engine and the delivery: the abort flags that Cancel sets,
// the totals the window shows and the progress it draws.
#pragma once

#include <cstdint>
#include <string>

namespace session {

struct AbortState {
  bool Cancelled = false;    // the customer pressed Cancel
  bool ReadAbort = false;    // the serial line's reads fail at once
  bool WriteAbort = false;   // the serial line's writes fail at once
  char EngineCommand = 0;    // 's', 'g' or 'a' for the Kermit engine
  bool CancelFile = false;   // the Kermit engine stops the current file
  bool CancelBatch = false;  // the Kermit engine stops the whole batch
};

struct SendTotals {
  uint16_t FileCount = 0;
  uint32_t TotalBytes = 0;
  uint32_t EstimatedMinutes = 0;
  uint16_t SlideFilesSent = 0;
  uint16_t FilesDelivered = 0;
};

struct ProgressState {
  uint32_t BytesDone = 0;
  uint32_t CurrentFileBytes = 0;
  std::string current_name;  // name part of the file being sent
  uint32_t current_size = 0;
  unsigned status_text_id = 0;
  int FileResult = -1;  // -1 none reported, 0 delivered, else the engine's code
};

}  // namespace session
