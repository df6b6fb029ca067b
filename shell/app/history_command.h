// `tozuk history`: the orders of the history, listed, shown one by one, as
// JSON for scripts, and emptied.
#pragma once

#include <string>
#include <vector>

#include "shell/app/startup.h"

namespace shell {

extern const char kHistoryUsage[];

// The arguments after "history"; its exit status: 0 done, 1 no history or no
// such order, 2 a usage error.
int RunHistoryCommand(const std::vector<std::string>& args, const StartupEnvironment& environment);

}  // namespace shell
