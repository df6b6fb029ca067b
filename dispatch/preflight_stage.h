// Before an order goes: its files checked (their start, and Ghostscript
// rendering them) under a status that Cancel ends; files that may not image
// are named, and the order goes only when the customer sends anyway.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dispatch/pipeline.h"

namespace dispatch {

// Work that runs under a stage's status: step(ms) until it says it is done,
// its count shown in progress_text ("%1 of %2"); Cancel cancels it.
struct StatusWork {
  std::function<bool(int wait_ms)> step;
  std::function<void()> cancel;
  std::function<size_t()> done;
  size_t total;
  unsigned progress_text;
  // Where the work tells more (a document's pages), what goes after the
  // count; empty for nothing.
  std::function<std::string()> detail = {};
};
// False when Cancel ended it, or its status could not be shown.
bool RunUnderStatus(DispatchContext& context, frontend::Stage stage, const StatusWork& work);

// True when the order may go: every file passed, or Send Anyway. The
// warnings (of the conversions) are asked about with the preflight's own;
// without the preflight, only told.
bool PreflightOrder(DispatchContext& context, const std::vector<orderdata::OrderFile>& files,
                    const std::vector<std::string>& warnings);

}  // namespace dispatch
