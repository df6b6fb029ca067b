#include "convert/conversion.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "convert/linked_content.h"
#include "platform/file_system.h"
#include "platform/path_parts.h"
#include "platform/process.h"
#include "preview/ghostscript.h"
#include "preview/office.h"
#include "shell/core/document_kind.h"

namespace convert {
namespace {

// What a converter said last, as plain text: its last line that speaks of an
// error, or else its last line.
struct LastWords {
  std::string error, line;
  int pages = 0;  // Ghostscript's "Page N" lines
  // The pages of the PDF file, from "Processing pages 1 through N."; 0
  // until it said.
  int document_pages = 0;
  // True for a page's line: a mark of progress.
  bool Take(std::string_view text) {
    std::string shown = preview::PlainLine(text, 160);
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    if (!shown.empty()) line = shown;
    if (shown.find("rror") != std::string::npos) error = shown;
    int first = 0, last = 0;
    if (std::sscanf(shown.c_str(), "Processing pages %d through %d.", &first, &last) == 2 &&
        last >= first)
      document_pages = last - first + 1;
    if (!text.starts_with("Page ")) return false;
    ++pages;
    return true;
  }
  std::string Best() const { return error.empty() ? line : error; }
};

constexpr const char* kNoGhostscript =
    "Ghostscript, which converts it, is not installed (Debian package ghostscript)";

// Ghostscript's ps2write on the input, telling each page ("Page 3") as it
// converts it; into output.ps in its scratch directory.
std::unique_ptr<platform::LimitedProgram> StartPostScript(const std::string& gs,
                                                          const platform::ProgramLimits& limits,
                                                          const std::shared_ptr<LastWords>& said,
                                                          const std::string& input) {
  return platform::StartLimitedProgram(
      {gs, "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=ps2write", "-sOutputFile=output.ps", "-f",
       platform::kLimitedInputName},
      limits, [said](std::string_view line) { return said->Take(line); }, input);
}

// The page count in ps2write's header ("%%Pages: 3"); -1 where it has none.
int DeclaredPages(const std::string& output) {
  std::string head = platform::ReadFileRange(output, 0, 4096).value_or("");
  size_t at = head.find("\n%%Pages: ");
  int pages = -1;
  if (at == std::string::npos || std::sscanf(head.c_str() + at + 10, "%d", &pages) != 1) return -1;
  return pages;
}

// Whether the file ends as ps2write ends what it wrote whole.
bool EndsWhole(const std::string& output, uint64_t size) {
  constexpr uint64_t kTail = 16;
  std::string tail =
      platform::ReadFileRange(output, size > kTail ? size - kTail : 0, kTail).value_or("");
  while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r')) tail.pop_back();
  return tail.ends_with("%%EOF");
}

// Why an ended ps2write run made no PostScript to send (what it said, which
// may be nothing); nullopt when it made one. Ghostscript exits 0 after some failures (a full disk
// as it writes the file out), so any error it told fails the document, and the file must hold every
// page of the PDF file and end whole.
std::optional<std::string> WhyNoPostScript(const platform::LimitedProgram& run,
                                           const LastWords& said) {
  std::string output = run.scratch_directory() + "output.ps";
  uint64_t size = platform::StatFile(output).size;
  if (run.end() != platform::LimitedEnd::kExited || run.exit_status() != 0 || !said.error.empty() ||
      said.pages == 0 || size == 0)
    return said.Best();
  const int expected = said.document_pages > 0 ? said.document_pages : said.pages;
  if (said.pages != expected || DeclaredPages(output) != expected || !EndsWhole(output, size))
    return "its PostScript was cut short (" + std::to_string(said.pages) + " of " +
           std::to_string(expected) + " pages made)";
  return std::nullopt;
}

bool Publish(const std::string& from, const std::string& to) {
  return platform::RenameFile(from, to) || platform::LinkOrCopyFile(from, to);
}

}  // namespace

ConversionTools FindConversionTools() {
  return {preview::FindGhostscript(), preview::FindOffice()};
}

std::string ConvertedName(const std::string& document) {
  return std::string(platform::FileNamePart(document)) + ".ps";
}

struct Conversions::Running {
  enum class Stage { kOffice, kPostScript };
  size_t index;
  Stage stage;
  std::string directory;  // the document's own, in the output directory
  std::shared_ptr<LastWords> said = std::make_shared<LastWords>();
  std::unique_ptr<platform::LimitedProgram> run;
};

Conversions::Conversions(std::vector<std::string> documents, std::string output_directory,
                         ConversionTools tools, ConversionLimits limits, int at_once)
    : documents_(std::move(documents)),
      output_directory_(platform::WithTrailingSlash(std::move(output_directory))),
      tools_(std::move(tools)),
      limits_(limits),
      at_once_(std::max(1, at_once)),
      results_(documents_.size()) {}

Conversions::~Conversions() = default;

void Conversions::Fail(size_t index, std::string reason) {
  results_[index].reason = std::move(reason);
  ++finished_;
}

void Conversions::Start(size_t index) {
  const std::string& document = documents_[index];
  auto fail = [&](std::string reason) { Fail(index, std::move(reason)); };
  if (!platform::StatFile(document).readable) return fail("it cannot be read");
  auto running = std::make_unique<Running>();
  running->index = index;
  running->directory = output_directory_ + std::to_string(index + 1) + "/";
  if (!platform::MakeDirectories(running->directory))
    return fail("there is no room to convert it in " + output_directory_);
  if (shell::KindOfDocument(document) == shell::DocumentKind::kPresentation) {
    if (tools_.office.empty()) return fail("it is a presentation, and " + preview::OfficeMissing());
    results_[index].linked = LinkedContent(document);
    running->stage = Running::Stage::kOffice;
    // LibreOffice tells no progress: no line of its is a mark.
    running->run =
        preview::StartOfficeToPdf(tools_.office, document, running->directory + "profile",
                                  limits_.office, [said = running->said](std::string_view line) {
                                    said->Take(line);
                                    return false;
                                  });
  } else {
    if (tools_.ghostscript.empty()) return fail(kNoGhostscript);
    running->stage = Running::Stage::kPostScript;
    running->run =
        StartPostScript(tools_.ghostscript, limits_.ghostscript, running->said, document);
  }
  if (running->run == nullptr) return fail("its converter cannot be started");
  running_.push_back(std::move(running));
}

void Conversions::Advance(Running& running) {
  const std::string& document = documents_[running.index];
  const platform::LimitedProgram& run = *running.run;
  const bool office = running.stage == Running::Stage::kOffice;
  const std::string converter = office ? "LibreOffice" : "Ghostscript";
  const platform::ProgramLimits& limits = office ? limits_.office : limits_.ghostscript;
  const std::optional<std::string> why_not =
      office ? std::nullopt : WhyNoPostScript(run, *running.said);
  const std::string output = office    ? preview::OfficePdf(run)
                             : why_not ? ""
                                       : run.scratch_directory() + "output.ps";
  std::string reason;
  if (run.end() == platform::LimitedEnd::kKilledAtLimit) {
    reason = converter + " did not convert it " +
             preview::LimitReached(run, limits, office ? "" : " a page");
  } else if (output.empty()) {
    std::string said = why_not.value_or(running.said->Best());
    reason = converter + " could not convert it" + (said.empty() ? "" : ": " + said);
  } else if (office) {
    // The PDF it made goes on to Ghostscript, as a PDF file of the customer's would.
    std::string pdf = running.directory + "document.pdf";
    if (tools_.ghostscript.empty()) {
      reason = kNoGhostscript;
    } else if (!Publish(output, pdf)) {
      reason = "its PDF could not be kept";
    } else {
      running.stage = Running::Stage::kPostScript;
      running.said = std::make_shared<LastWords>();
      running.run = StartPostScript(tools_.ghostscript, limits_.ghostscript, running.said, pdf);
      if (running.run != nullptr) return;
      reason = "its converter cannot be started";
    }
  } else {
    std::string postscript = running.directory + ConvertedName(document);
    if (Publish(output, postscript)) {
      results_[running.index].done = true;
      results_[running.index].postscript = postscript;
      ++finished_;
      running.run.reset();
      return;
    }
    reason = "its PostScript could not be kept";
  }
  Fail(running.index, std::move(reason));
  running.run.reset();
}

bool Conversions::Step(int wait_ms) {
  while (next_ < documents_.size() && static_cast<int>(running_.size()) < at_once_) Start(next_++);
  constexpr int kLookMs = 5;
  for (int waited = 0; !running_.empty(); waited += kLookMs) {
    bool ended = false;
    for (auto it = running_.begin(); it != running_.end();) {
      Running& running = **it;
      if (!running.run->Poll()) {
        ++it;
        continue;
      }
      Advance(running);
      ended = true;
      if (running.run == nullptr)
        it = running_.erase(it);
      else
        ++it;
    }
    if (ended || waited >= wait_ms || running_.empty()) break;
    running_.front()->run->Wait(std::min(kLookMs, wait_ms - waited));
  }
  return finished_ == documents_.size();
}

void Conversions::Cancel() {
  running_.clear();  // each run ends with its object
  next_ = documents_.size();
}

}  // namespace convert
