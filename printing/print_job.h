// A print job to the bureau's printer queue, as the queue's backend takes it:
// the job's owner, its title and its bytes become one file in the owner's
// print directory, named from the title, readable by the owner alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace printing {

// The queue that programs print to, and the backend's name (its device
// URI's scheme).
inline constexpr const char* kQueueName = "Zukora_Slides";
inline constexpr const char* kQueueDescription = "Zukora Slides";
inline constexpr const char* kBackendName = "tozuk";
// No job larger than this is kept.
inline constexpr uint64_t kLargestJob = 2ull << 30;

// What programs print: PDF from today's toolkits, PostScript from others.
enum class PrintedKind { kPdf, kPostScript, kOther };
PrintedKind KindOfPrint(std::string_view first_bytes);

// The job's title as a file's name with the kind's extension: no directory
// part, control character or leading dot, at most 120 characters, the
// program's own extension dropped ("report.pdf" prints as "report");
// "Printed slides" when the title leaves nothing.
std::string FileNameFor(std::string_view title, PrintedKind kind);
// The name's attempt-th choice: the name itself, then "Quarterly review
// (2).pdf" and on.
std::string NumberedName(const std::string& name, int attempt);

// CUPS's own exit statuses of a backend.
inline constexpr int kBackendOk = 0;
inline constexpr int kBackendCancelJob = 5;  // the job fails; the queue goes on

struct Job {
  std::string user;   // the job's owner
  std::string title;  // the job's title
  std::string file;   // the job's file; empty: standard input
};

// The job delivered into its owner's print directory; the status for CUPS.
// Each step that fails is told on standard error as CUPS logs it ("ERROR:").
int DeliverJob(const Job& job);

// What CUPS asks a backend started without arguments: the device it offers.
std::string DeviceListing();

}  // namespace printing

namespace printing {

// The queue "Zukora Slides" made on this machine's CUPS (lpadmin), with the
// backend the package installed, taking what programs print as it is; or
// removed. 0 when done; otherwise what stands in the way was told (CUPS
// missing, not root) and the status is 1.
int InstallPrinter();
int RemovePrinter();

}  // namespace printing
