// Where a started ToZUK of a test keeps everything: a slides directory and a
// configuration directory of the test's own.
#pragma once

#include <filesystem>

#include "shell/app/startup.h"
#include "tests/support/temp_directory.h"

namespace testing_support {

inline shell::StartupEnvironment TestStartupEnvironment(const TempDirectory& root) {
  std::filesystem::create_directories(root.File("slides"));
  shell::StartupEnvironment environment;
  environment.config_directory = root.File("config");
  environment.system_config_directory = root.File("etc/");
  environment.executable_path = root.File("bin/tozuk");
  environment.working_directory = root.File("slides/");
  return environment;
}

}  // namespace testing_support
