// Before an order goes: its files checked (their start, and Ghostscript
// rendering them) with a status window that Cancel ends; files that may not
// image are named, and the order goes only when the customer sends anyway.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dispatch/pipeline.h"

namespace dispatch {

// Work that runs under the checks' status window: step(ms) until it says it
// is done, its count shown in progress_text ("%1 of %2"); Cancel cancels it.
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
// False when Cancel ended it.
bool RunUnderStatus(DispatchContext& context, const StatusWork& work);

// Slides That May Not Image over the files' lines: 1 for Send Anyway, which
// may_send_anyway offers.
intptr_t ListFilesThatMayNotImage(DispatchContext& context, const std::vector<std::string>& lines,
                                  bool may_send_anyway);

// True when the order may go: every file passed, or Send Anyway. The
// warnings (of the conversions) are told with the preflight's own; without
// the preflight, only where no window is asked.
bool PreflightOrder(DispatchContext& context, const std::vector<orderdata::OrderFile>& files,
                    const std::vector<std::string>& warnings);

}  // namespace dispatch
