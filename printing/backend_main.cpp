// The CUPS backend of the bureau's printer queue ("tozuk:/"): CUPS starts
// it without arguments to list its device, and with
//   JOB USER TITLE COPIES OPTIONS [FILE]
// for each job, whose bytes (FILE, or standard input) become a file in the
// job's owner's print directory. Installed mode 0700, so that CUPS runs it
// as root, which it stays only until it has become that owner.
#include <string>
#include <vector>

#include "platform/console.h"
#include "printing/print_job.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    platform::WriteStandardOutput(printing::DeviceListing());
    return printing::kBackendOk;
  }
  if (args.size() != 5 && args.size() != 6) {
    platform::WriteStandardError(
        "usage: tozuk JOB USER TITLE COPIES OPTIONS [FILE] (a CUPS backend, started by CUPS)\n");
    return printing::kBackendCancelJob;
  }
  return printing::DeliverJob({args[1], args[2], args.size() == 6 ? args[5] : std::string()});
}
