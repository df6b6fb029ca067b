// `tozuk config`: what an order needs, shown and set without the desktop, so
// that a fresh profile can send from a script. Each value is checked as its
// dialog checks that field; the checks across fields stay at Send.
#pragma once

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/comm_driver.h"
#include "shell/app/startup.h"

namespace shell {

extern const char kConfigUsage[];

// The arguments after "config"; its exit status: 0 done, 1 a value refused,
// 2 a usage error.
int RunConfigCommand(const std::vector<std::string>& args, const StartupEnvironment& environment,
                     platform::Clock& clock, platform::CommDriver& comm_driver);

}  // namespace shell
