// `tozuk send`: the same system without windows, for scripts. It loads the
// records the window loads, takes the order and its billing from its
// arguments by the dialogs' rules, and runs the same Send, reporting and
// answering on the console.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orderdata/order_values.h"
#include "platform/clock.h"
#include "platform/comm_driver.h"
#include "shell/app/program_start.h"

namespace shell {

inline constexpr int kSendDelivered = 0;
inline constexpr int kSendNotDelivered = 1;  // refused, or not every file arrived
inline constexpr int kSendUsageError = 2;

extern const char kSendUsage[];
extern const char kDesktopUsage[];

struct SendFile {
  std::string path;
  orderdata::ProductMix mix;
};

struct SendOptions {
  bool help = false;
  bool via_diskette = false;
  std::optional<std::string> to;
  char return_via = 'P';
  bool rush = false;
  bool glass_mounts = false;
  std::optional<std::string> po, rush_code, services, courier, courier_account;
  std::optional<bool> compress;
  bool card_stdin = false;
  bool replace = false;                    // an earlier order in the delivery directory goes first
  std::optional<std::string> port;         // this order's port instead of the stored one
  std::optional<std::string> destination;  // this order's destination by name
  bool verbose = false;  // a line for each stage, where no status line is rewritten
  bool quiet = false;    // nothing but failures
  std::vector<SendFile> files;
  std::optional<int64_t> again;  // the order of the history sent again
  bool changed_ok = false;       // with again: files changed since are sent as they are
  bool preflight = true;         // the files checked before the order goes
  std::optional<std::string> keep_converted;  // where the PostScript of documents is kept
};

// "slides=2,prints=1": the counts named, 0 to 999, the others 0; nullopt
// (with the reason) for anything else.
std::optional<orderdata::ProductMix> ParseMix(std::string_view list, std::string& error);

// The arguments after "send"; the reason when they are not understood.
std::string ParseSendArguments(const std::vector<std::string>& args, SendOptions& options);

// A mistaken command line of the desktop program: told on standard error,
// the usage error's exit status.
int DesktopUsageError(const std::string& reason);
// The same for a command of it ("tozuk send", "tozuk config", ...), with
// where its help is.
int ReportUsageError(const std::string& command, const std::string& reason);
// A number above 0 written whole (an order of the history, a limit);
// nullopt otherwise.
std::optional<int64_t> PositiveNumber(std::string_view text);

// The whole command; its exit status.
int RunSendCommand(const std::vector<std::string>& args, const StartupEnvironment& environment,
                   platform::Clock& clock, platform::CommDriver& comm_driver);

}  // namespace shell
