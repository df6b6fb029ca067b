/*
 * Makes or removes the printer queue by running CUPS's lpadmin. Both public functions only put
 * together arguments and a closing message; RunLpadmin checks what is needed, runs the program and
 * reports.
 */
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/process.h"
#include "platform/user_account.h"
#include "printing/print_job.h"

namespace printing {
namespace {

// Returns the failure status, so that a caller can report and return in one statement.
int Told(const std::string& text) {
  platform::WriteStandardError("tozuk: " + text + "\n");
  return 1;
}

// A missing CUPS is told before missing root, so nobody is sent to sudo for a program that is not
// there. The first argument must exist: "-x" marks a removal and picks the option named in the
// hint.
int RunLpadmin(const std::vector<std::string>& arguments, const std::string& done) {
  std::string lpadmin = platform::FindOnPath("lpadmin", true);
  if (lpadmin.empty())
    return Told(
        "CUPS is not installed (Debian packages cups and cups-client): no queue can be made");
  if (!platform::RunsAsSuperUser())
    return Told("making or removing a printer queue needs root: sudo tozuk " +
                std::string(arguments.front() == "-x" ? "--remove-printer" : "--install-printer"));
  platform::RunResult result = platform::RunAndWait(lpadmin, arguments);
  if (result.outcome != platform::RunOutcome::kExited || result.status != 0)
    return Told("lpadmin failed; is CUPS running (systemctl start cups)?");
  platform::WriteStandardOutput(done + "\n");
  return 0;
}

}  // namespace

// "-E" has to follow "-p": there it enables the queue and lets it accept jobs, while before it
// lpadmin takes it as a request for encryption.
int InstallPrinter() {
  // Raw: what a program prints reaches the backend as it was printed.
  return RunLpadmin({"-p", kQueueName, "-E", "-v", std::string(kBackendName) + ":/", "-m", "raw",
                     "-D", kQueueDescription, "-o", "printer-is-shared=false"},
                    std::string("The printer \"") + kQueueDescription +
                        "\" is ready: print to it from any program, and the slides arrive in "
                        "~/Zukora.");
}

int RemovePrinter() {
  return RunLpadmin({"-x", kQueueName},
                    std::string("The printer \"") + kQueueDescription + "\" was removed.");
}

}  // namespace printing
