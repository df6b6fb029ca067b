// tozuk: the ToZUK desktop program, and `tozuk send` without windows.
#include <string>
#include <string_view>
#include <vector>

#include "platform/comm_driver.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "printing/print_job.h"
#include "resources/version.h"
#include "shell/app/config_command.h"
#include "shell/app/desktop_files.h"
#include "shell/app/desktop_program.h"
#include "shell/app/history_command.h"
#include "shell/app/send_command.h"

namespace {

constexpr const char* kCommands[] = {"send", "config", "history"};

bool IsCommand(const std::string& word) {
  for (const char* command : kCommands)
    if (word == command) return true;
  return false;
}

// Before "--": the options every command takes.
bool Asks(const std::vector<std::string>& args, std::string_view option) {
  for (const std::string& arg : args) {
    if (arg == "--") return false;
    if (arg == option) return true;
  }
  return false;
}

int PrintVersion() {
  platform::WriteStandardOutput(std::string("tozuk ") + resources::kProgramVersion + "\n");
  return 0;
}

int NotACommand(const std::string& word) {
  platform::WriteStandardError("tozuk: '" + word + "' is not a tozuk command; see tozuk --help\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // The host password and card numbers live in this process's memory.
  platform::ForbidCoreDumps();
  // A host that hangs up, a reader of our output that goes: ordinary failures.
  platform::IgnoreBrokenPipes();
  std::vector<std::string> args(argv + 1, argv + argc);
  // tozuk help [COMMAND], as git's.
  if (!args.empty() && args.front() == "help") {
    if (args.size() == 1 || (args.size() == 2 && (args[1] == "-h" || args[1] == "--help")))
      args = {"--help"};
    else if (args.size() == 2 && IsCommand(args[1]))
      args = {args[1], "--help"};
    else
      return NotACommand(args.size() == 2 ? args[1] : args[2]);
  }
  platform::MonotonicClock clock;
  auto driver = platform::MakeSystemCommDriver();
  if (!args.empty() && IsCommand(args.front())) {
    std::string command = args.front();
    args.erase(args.begin());
    if (Asks(args, "--version")) return PrintVersion();
    if (command == "send")
      return shell::RunSendCommand(args, shell::StartupEnvironment::FromSystem(), clock, *driver);
    if (command == "config")
      return shell::RunConfigCommand(args, shell::StartupEnvironment::FromSystem(), clock, *driver);
    return shell::RunHistoryCommand(args, shell::StartupEnvironment::FromSystem());
  }
  if (!args.empty() && (args.front() == "--help" || args.front() == "-h")) {
    platform::WriteStandardOutput(shell::kDesktopUsage);
    return 0;
  }
  // The bureau's printer queue, for a machine where the package did not
  // make it (CUPS installed later, or not running then).
  if (args.size() == 1 && args.front() == "--install-printer") return printing::InstallPrinter();
  if (args.size() == 1 && args.front() == "--remove-printer") return printing::RemovePrinter();
  // The desktop's entry, type and icon for a copy that no package installed.
  if (args.size() == 1 && args.front() == "--install-desktop-files") {
    shell::InstallDesktopFiles(platform::ExecutablePath(), platform::DesktopPlaces::FromSystem());
    return 0;
  }
  if (!args.empty() && args.front() == "--version") return PrintVersion();
  // What is not a path that exists is a mistyped command or option, never a
  // window on the current directory.
  if (!args.empty()) {
    const std::string& first = args.front();
    if (!first.empty() && first[0] == '-')
      return shell::DesktopUsageError("unknown option " + first);
    if (!platform::StatFile(first).exists) {
      // A bare word was meant as a command; anything else as a path.
      if (first.find_first_of("/.") == std::string::npos) return NotACommand(first);
      return shell::DesktopUsageError(first + ": no such file or directory");
    }
  }
  return shell::RunDesktopProgram(args, argv[0], clock, *driver);
}
