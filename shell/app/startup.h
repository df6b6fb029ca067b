// Start-up: texts, directories, the profile and every setting.
#pragma once

#include <string>
#include <vector>

#include "shell/app/app_context.h"

namespace shell {

// Where start-up looks for things; tests point these at directories of their own.
struct StartupEnvironment {
  std::string config_directory;         // holds tozuk/TOZUK.INI and tozuk/host.ini
  std::string system_config_directory;  // holds host.ini of the installation
  std::string executable_path;          // the running program file
  std::string working_directory;        // where relative arguments start

  static StartupEnvironment FromSystem();
};

// Runs the start-up of a first instance: the settings, the main window and
// the file list, ready for the message loop. args are the
// command-line arguments without the program name; the first one, whole, is
// the directory or file to list. False when the start-up failed (its note has
// been shown).
bool RunStartup(AppContext& app, const StartupEnvironment& environment,
                const std::vector<std::string>& args);

// The directory to list for a command-line argument: the argument itself when
// it is a writable directory, else its parent when that is, else the working
// directory. Always ends in "/".
std::string ListedDirectoryFor(const std::string& argument, const std::string& working_directory);

}  // namespace shell
