// The state a running transfer shares with whoever can stop it: the abort
// flags that Cancel sets (the serial line's among them, which it honours),
// and the progress the status window draws.
#pragma once

#include <cstdint>
#include <string>

namespace kermit {

struct AbortState {
  bool Cancelled = false;    // the customer pressed Cancel
  bool ReadAbort = false;    // the serial line's reads fail at once
  bool WriteAbort = false;   // the serial line's writes fail at once
  char EngineCommand = 0;    // 's', 'g' or 'a' for the Kermit engine
  bool CancelFile = false;   // the Kermit engine stops the current file
  bool CancelBatch = false;  // the Kermit engine stops the whole batch
};

struct ProgressState {
  uint32_t BytesDone = 0;
  uint32_t CurrentFileBytes = 0;
  std::string current_name;  // name part of the file being sent
  uint32_t current_size = 0;
  unsigned status_text_id = 0;
  int FileResult = -1;  // -1 none reported, 0 delivered, else the engine's code
};

}  // namespace kermit
