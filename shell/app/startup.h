// The desktop's start-up: its records, its history and its window.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "history/order_recorder.h"
#include "platform/file_associations.h"
#include "platform/instance_link.h"
#include "shell/app/app_context.h"
#include "shell/app/program_start.h"

namespace shell {

// The same for the desktop, its problems told in message boxes, with the
// file named at the start and the desktop's places.
bool LoadDesktopRecords(AppContext& app, const StartupEnvironment& environment,
                        const std::string& listed_argument);

// The desktop's order history, whose problems are told in message boxes.
void OpenDesktopOrderHistory(AppContext& app, const StartupEnvironment& environment);

// A first copy serves its settings block (instance_data.h), and the snapshot
// follows the settings at every tick of the user interface's background too.
void ServeDesktopSettingsBlock(platform::InstanceLink& link, AppContext& app);

// The second step, on the desktop: the main window with its dialog and the
// file list, ready for the message loop.
bool OpenDesktop(AppContext& app);

// Both steps, as the desktop program starts. args are the command-line
// arguments without the program name; the first one, whole, is the
// directory or file to list.
bool RunStartup(AppContext& app, const StartupEnvironment& environment,
                const std::vector<std::string>& args);

}  // namespace shell
