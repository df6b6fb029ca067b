// tozuk: the ToZUK desktop program, and `tozuk send` without windows.
#include <string>
#include <vector>

#include "platform/comm_driver.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "resources/version.h"
#include "shell/app/config_command.h"
#include "shell/app/desktop_program.h"
#include "shell/app/history_command.h"
#include "shell/app/send_command.h"

int main(int argc, char** argv) {
  // The host password and card numbers live in this process's memory.
  platform::ForbidCoreDumps();
  // A host that hangs up, a reader of our output that goes: ordinary failures.
  platform::IgnoreBrokenPipes();
  std::vector<std::string> args(argv + 1, argv + argc);
  platform::MonotonicClock clock;
  auto driver = platform::MakeSystemCommDriver();
  if (!args.empty() && args.front() == "send") {
    args.erase(args.begin());
    return shell::RunSendCommand(args, shell::StartupEnvironment::FromSystem(), clock, *driver);
  }
  if (!args.empty() && args.front() == "config") {
    args.erase(args.begin());
    return shell::RunConfigCommand(args, shell::StartupEnvironment::FromSystem(), clock, *driver);
  }
  if (!args.empty() && args.front() == "history") {
    args.erase(args.begin());
    return shell::RunHistoryCommand(args, shell::StartupEnvironment::FromSystem());
  }
  if (!args.empty() && (args.front() == "--help" || args.front() == "-h")) {
    platform::WriteStandardOutput(shell::kDesktopUsage);
    return 0;
  }
  if (!args.empty() && args.front() == "--version") {
    platform::WriteStandardOutput(std::string("tozuk ") + resources::kProgramVersion + "\n");
    return 0;
  }
  // What is not a path that exists is a mistyped command or option, never a
  // window on the current directory.
  if (!args.empty()) {
    const std::string& first = args.front();
    if (!first.empty() && first[0] == '-')
      return shell::DesktopUsageError("unknown option " + first);
    if (!platform::StatFile(first).exists)
      return shell::DesktopUsageError(first + ": no such file, directory or command");
  }
  return shell::RunDesktopProgram(args, argv[0], clock, *driver);
}
