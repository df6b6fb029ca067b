// The state a running transfer shares with whoever can stop it: the abort
// flags that Cancel sets (the serial line's among them, which it honours),
// the progress the status window draws, and the observer told of it.
#pragma once

#include <cstdint>
#include <string>

namespace kermit {

struct AbortState {
  bool Cancelled = false;     // the customer pressed Cancel
  bool ReadAbort = false;     // the serial line's reads fail at once
  bool WriteAbort = false;    // the serial line's writes fail at once
  bool StopTransfer = false;  // the Kermit engine ends its transaction at once
  bool CancelFile = false;    // the Kermit engine stops the current file
  bool CancelBatch = false;   // the Kermit engine stops the whole batch
};

struct ProgressState {
  uint32_t BytesDone = 0;
  uint32_t CurrentFileBytes = 0;
  std::string current_name;  // name part of the file being sent
  uint32_t current_size = 0;
  unsigned status_text_id = 0;
};

// Told by the engine as a transfer goes.
class TransferObserver {
 public:
  virtual ~TransferObserver() = default;
  // A data packet went out (the first try; repetitions are not told).
  virtual void DataPacketSent() = 0;
};

}  // namespace kermit
