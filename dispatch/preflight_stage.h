// Before an order goes: its files checked (their start, and Ghostscript
// rendering them) with a status window that Cancel ends; files that may not
// image are named, and the order goes only when the customer sends anyway.
#pragma once

#include <vector>

#include "dispatch/pipeline.h"

namespace dispatch {

// True when the order may go: every file passed, or Send Anyway.
bool PreflightOrder(DispatchContext& context, const std::vector<filelist::OrderFile>& files);

}  // namespace dispatch
