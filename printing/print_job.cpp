/*
 * Turns one print job into a file in its owner's print directory. DeliverJob checks the owner,
 * opens the data, gives up root, and only then touches the directory. The bytes go into a draft
 * while the first of them are kept to tell the kind; the kind and the title give the name under
 * which the draft is published. Each refusal is written to standard error and returned as the
 * status that cancels the job.
 */
#include "printing/print_job.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>

#include "base/print_directory.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/user_account.h"

namespace printing {
namespace {

constexpr size_t kLongestName = 120;

int Refused(const std::string& why) {
  platform::WriteStandardError("ERROR: " + why + "\n");
  return kBackendCancelJob;
}

// Compares from the end backwards by length: "TALK.PDF" ends with ".pdf", and a text shorter than
// the ending never matches.
bool EndsWithCaseless(std::string_view text, std::string_view end) {
  if (text.size() < end.size()) return false;
  return std::equal(end.begin(), end.end(), text.end() - static_cast<long>(end.size()),
                    [](char a, char b) { return std::tolower(a) == std::tolower(b); });
}

std::string Extension(PrintedKind kind) { return kind == PrintedKind::kPdf ? ".pdf" : ".ps"; }

}  // namespace

// Some PostScript jobs begin with a Ctrl-D (\x04) before the "%!", so that start counts as well.
PrintedKind KindOfPrint(std::string_view first_bytes) {
  if (first_bytes.starts_with("%PDF-")) return PrintedKind::kPdf;
  if (first_bytes.starts_with("%!") || first_bytes.starts_with("\x04%!"))
    return PrintedKind::kPostScript;
  return PrintedKind::kOther;
}

// The order matters: the directory part goes first, then control characters become spaces, then
// extensions, leading dots and outer spaces are dropped, and the length is cut last.
// "/home/jo/talk.odp" printed as PDF becomes "talk.pdf".
std::string FileNameFor(std::string_view title, PrintedKind kind) {
  // A title may be a path ("/home/jo/talk.odp") or carry anything at all.
  if (size_t slash = title.find_last_of('/'); slash != std::string_view::npos)
    title.remove_prefix(slash + 1);
  std::string name;
  for (char c : title) {
    unsigned char byte = static_cast<unsigned char>(c);
    name += byte < 0x20 || byte == 0x7f ? ' ' : c;
  }
  // One pass in this order, so more than one ending can go: "talk.ps.pdf" loses ".pdf", then
  // ".ps", and leaves "talk".
  for (std::string_view own : {".pdf", ".ps", ".odp", ".pptx", ".ppt", ".key", ".cps", ".eps"})
    if (EndsWithCaseless(name, own)) name.resize(name.size() - own.size());
  size_t first = name.find_first_not_of(" .");
  name = first == std::string::npos ? std::string() : name.substr(first);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (name.size() > kLongestName) {
    // The limit counts bytes, without the extension added below. In UTF-8 the bytes 10xxxxxx
    // continue a character and those from 0xC0 on begin one, so the tail is taken back past the
    // beginning byte.
    name.resize(kLongestName);
    // Not in the middle of a character of several bytes.
    while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80)
      name.pop_back();
    if (!name.empty() && static_cast<unsigned char>(name.back()) >= 0xC0) name.pop_back();
  }
  if (name.empty()) name = "Printed slides";
  return name + Extension(kind);
}

// The number goes before the last dot: "talk.pdf" at attempt 2 is "talk (2).pdf". The name must
// have a dot, as those of FileNameFor do; without one the last substr would throw.
std::string NumberedName(const std::string& name, int attempt) {
  if (attempt <= 1) return name;
  size_t dot = name.rfind('.');
  return name.substr(0, dot) + " (" + std::to_string(attempt) + ")" + name.substr(dot);
}

std::string DeviceListing() {
  return std::string("direct ") + kBackendName + " \"" + kQueueDescription +
         "\" \"ToZUK: slides for the Zukora bureau\"\n";
}

int DeliverJob(const Job& job) {
  std::optional<platform::UserAccount> owner = platform::LookUpUser(job.user);
  if (!owner) return Refused("the job's owner " + job.user + " is no user of this machine");
  if (owner->uid == 0) return Refused("jobs of root are not taken: print as the user who sends");
  if (owner->home.empty() || !platform::IsOwnDirectory(owner->home, owner->uid))
    return Refused("the user " + job.user + " has no home directory of their own");
  // The job's file is CUPS's (readable by root alone): opened first.
  std::unique_ptr<platform::InputFile> input =
      job.file.empty() ? platform::OpenStandardInput() : platform::OpenInputFile(job.file);
  if (!input) return Refused("the job's data cannot be read");
  // Root for no longer than it takes to become the job's owner.
  if (platform::RunsAsSuperUser() && !platform::BecomeUser(*owner))
    return Refused("the backend cannot become the user " + job.user);
  // Asked again after the change, so that nothing below is written as root even if BecomeUser
  // reported success.
  if (platform::RunsAsSuperUser()) return Refused("the backend does not run as " + job.user);

  std::string directory = shell::PrintDirectoryOf(owner->home);
  if (!platform::IsDirectory(directory)) platform::MakeDirectories(directory);
  // Also catches a directory that could not be made above, whose result is not looked at.
  if (!platform::IsOwnDirectory(directory, owner->uid))
    return Refused(directory + " is not a directory of " + job.user + "'s own");
  std::string reason;
  std::unique_ptr<platform::DraftFile> draft = platform::CreateDraftIn(directory, reason);
  if (!draft) return Refused(directory + " takes no file: " + reason);

  std::string first;
  uint64_t total = 0;
  std::vector<uint8_t> buffer(1 << 16);
  for (;;) {
    long got = input->Read(buffer.data(), buffer.size());
    if (got < 0) return Refused("the job's data cannot be read");
    if (got == 0) break;
    total += static_cast<uint64_t>(got);
    // Tested before the piece is written, so the draft never grows beyond the limit.
    if (total > kLargestJob) return Refused("the job is larger than 2 GB");
    std::string_view piece(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(got));
    // A read may bring only a few bytes, so the start is gathered over several reads until it has
    // 16.
    if (first.size() < 16) first += piece.substr(0, 16 - first.size());
    if (!draft->Write(piece)) return Refused("the job cannot be written: " + draft->reason());
  }
  PrintedKind kind = KindOfPrint(first);
  if (kind == PrintedKind::kOther)
    return Refused("the job is neither PDF nor PostScript: print without a driver that changes it");
  std::string name = FileNameFor(job.title, kind);
  std::optional<std::string> taken = draft->Publish(&NumberedName, name, 1000);
  if (!taken) return Refused("the job cannot be kept: " + draft->reason());
  platform::WriteStandardError("INFO: " + directory + *taken + "\n");
  return kBackendOk;
}

}  // namespace printing
