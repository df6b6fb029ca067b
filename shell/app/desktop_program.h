// The desktop program: the main window on the directory or file args names
// (checked by the caller), until the customer closes it.
#pragma once

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/comm_driver.h"

namespace shell {

// The exit status; program is the name the program was started under.
int RunDesktopProgram(const std::vector<std::string>& args, char* program, platform::Clock& clock,
                      platform::CommDriver& driver);

}  // namespace shell
