// The start of any run, with or without windows: where it looks for
// things, and the program's records loaded from there.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "frontend/notice.h"
#include "history/order_recorder.h"
#include "platform/file_associations.h"
#include "shell/app/program_records.h"

namespace shell {

// Where start-up looks for things; tests point these at directories of their own.
struct StartupEnvironment {
  std::string config_directory;         // holds tozuk/TOZUK.INI and tozuk/host.ini
  std::string data_directory;           // holds tozuk/history.sqlite; empty: no history
  std::string system_config_directory;  // holds host.ini of the installation
  std::string executable_path;          // the running program file
  std::string working_directory;        // where relative arguments start
  std::string runtime_directory;        // where the running copies meet
  platform::DesktopPlaces desktop;      // the file manager's associations
  // A second copy: the settings block the first copy served.
  std::optional<std::string> first_copy_block;

  static StartupEnvironment FromSystem();
};

// The first step of a start-up, without a window: the texts, the profile and
// every setting (a second copy takes them from the first copy's block), the
// host login, the customer data, and the listed directory chosen for the
// argument (a directory or a file in one). False when the start-up failed
// (its note has been shown). A command that only reads (kReadOnly) makes,
// cleans and writes nothing: a missing profile reads as the defaults.
enum class ProfileUse { kReadWrite, kReadOnly };
bool LoadSettingsAndRecords(ProgramRecords& records, frontend::Teller& teller,
                            const StartupEnvironment& environment,
                            const std::string& listed_argument,
                            ProfileUse use = ProfileUse::kReadWrite);

// The order history's file for the environment; empty when it has none.
std::string HistoryPath(const StartupEnvironment& environment);

// Opens the run's order history for its Sends, with tell for its problems,
// and drops the orders older than HistoryDays= (365 unless the profile says).
void OpenOrderHistory(ProgramRecords& records, const StartupEnvironment& environment,
                      history::OrderRecorder::Teller tell);

// The directory to list for a command-line argument: the argument itself when
// it is a writable directory, else its parent when that is, else the working
// directory. Always ends in "/".
std::string ListedDirectoryFor(const std::string& argument, const std::string& working_directory);

}  // namespace shell
