#include "convert/conversion.h"

#include <algorithm>
#include <optional>

#include "base/document_kind.h"
#include "convert/linked_content.h"
#include "convert/page_counter.h"
#include "convert/page_pictures.h"
#include "convert/pdf_facts.h"
#include "platform/file_system.h"
#include "platform/path_parts.h"
#include "platform/process.h"
#include "preview/ghostscript.h"
#include "preview/office.h"
#include "preview/preflight.h"

namespace convert {
namespace {

// What a converter said, as plain text: its first line that speaks of an
// error, and its last line.
struct LastWords {
  std::string error, line;
  void Take(std::string_view text) {
    std::string shown = preview::PlainLine(text, 160);
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    if (!shown.empty()) line = shown;
    if (error.empty() && shown.find("rror") != std::string::npos) error = shown;
  }
  std::string Best() const { return error.empty() ? line : error; }
};

// A converter's lines taken as its words; none of them is a mark of progress.
platform::LineWatcher Listening(const std::shared_ptr<LastWords>& said) {
  return [said](std::string_view line) {
    said->Take(line);
    return false;
  };
}

constexpr const char* kNoGhostscript =
    "Ghostscript, which reads it, is not installed (Debian package ghostscript)";
constexpr const char* kNoPoppler =
    "poppler's pdftops, which converts it, is not installed (Debian package poppler-utils)";

// Pages that transparency must be drawn for are drawn at this resolution:
// 4,000 pixels across a slide of 10 inches, as a 4K film recorder images it.
constexpr int kRasterDpi = 400;

// poppler's pdftops on the PDF file: PostScript level 3 with each page's own
// size, text and vector art kept as such. rasterize: pages that use
// transparency drawn as pictures (where PostScript cannot show what they
// draw), or else never.
std::vector<std::string> PostScriptArguments(const std::string& pdftops, bool rasterize) {
  return {pdftops,
          "-level3",
          "-origpagesizes",
          "-r",
          std::to_string(kRasterDpi),
          "-rasterize",
          rasterize ? "whenneeded" : "never",
          platform::kLimitedInputName,
          "output.ps"};
}

// Whether the file ends as a converter ends what it wrote whole.
bool EndsWhole(const std::string& output, uint64_t size) {
  constexpr uint64_t kTail = 16;
  std::string tail =
      platform::ReadFileRange(output, size > kTail ? size - kTail : 0, kTail).value_or("");
  while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r')) tail.pop_back();
  return tail.ends_with("%%EOF");
}

// "it is damaged: 3 of its 5 pages could be read".
std::string Damaged(int made, int pages) {
  if (pages <= 0) return "it is damaged: no page of it could be read";
  return "it is damaged: " + (made == 0 ? std::string("none") : std::to_string(made)) + " of its " +
         std::to_string(pages) + " pages could be read";
}

bool Publish(const std::string& from, const std::string& to) {
  return platform::RenameFile(from, to) || platform::LinkOrCopyFile(from, to);
}

}  // namespace

ConversionTools FindConversionTools() {
  return {preview::FindGhostscript(), preview::FindOffice(), platform::FindOnPath("pdftops", true),
          platform::FindOnPath("pdfinfo", true)};
}

std::string ConvertedName(const std::string& document) {
  return std::string(platform::FileNamePart(document)) + ".ps";
}

struct Conversions::Running {
  // A presentation goes through LibreOffice first. Every PDF file is read
  // for its facts and converted twice: with transparency as PostScript
  // shows it, and with the pages that use transparency drawn as pictures.
  // Where the two differ, those pages of the first are compared with the
  // document's: the first goes where they look the same.
  enum class Stage { kOffice, kFacts, kPostScript, kRasterized, kDrawDocument, kDrawPostScript };
  size_t index;
  Stage stage = Stage::kFacts;
  std::string directory;  // the document's own, in the output directory
  std::string pdf;        // the PDF file converted: the document, or LibreOffice's of it
  std::shared_ptr<LastWords> said = std::make_shared<LastWords>();
  std::shared_ptr<PdfFacts> facts = std::make_shared<PdfFacts>();
  std::unique_ptr<PageCounter> counter;  // of the conversion running
  std::vector<uint64_t> kept_pages;      // the first conversion's fingerprints
  std::vector<int> compared;             // the pages drawn to compare
  std::unique_ptr<platform::LimitedProgram> run;
  // The first conversion (kept), the second (with pictures), and the
  // drawing of the document's pages, while they are needed.
  std::unique_ptr<platform::LimitedProgram> kept, rasterized, drawn;

  // A pdftops run: its pages are counted as it writes them.
  bool Converting() const { return stage == Stage::kPostScript || stage == Stage::kRasterized; }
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

void Conversions::Fail(size_t index, std::string reason, std::string detail) {
  results_[index].reason = std::move(reason);
  results_[index].detail = std::move(detail);
  ++finished_;
}

void Conversions::Start(size_t index) {
  const std::string& document = documents_[index];
  auto fail = [&](std::string reason) { Fail(index, std::move(reason)); };
  platform::FileStatus status = platform::StatFile(document);
  if (!status.readable) return fail("it cannot be read");
  if (status.size == 0) return fail("it is empty");
  auto running = std::make_unique<Running>();
  running->index = index;
  running->directory = output_directory_ + std::to_string(index + 1) + "/";
  if (!platform::MakeDirectories(running->directory))
    return fail("there is no room to convert it in " + output_directory_);
  const bool presentation = shell::KindOfDocument(document) == shell::DocumentKind::kPresentation;
  if (presentation && tools_.office.empty())
    return fail("it is a presentation, and " + preview::OfficeMissing());
  if (tools_.ghostscript.empty()) return fail(kNoGhostscript);
  if (tools_.pdftops.empty() || tools_.pdfinfo.empty()) return fail(kNoPoppler);
  if (presentation) {
    results_[index].linked = LinkedContent(document);
    running->stage = Running::Stage::kOffice;
    // LibreOffice tells no progress: no line of its is a mark.
    running->run =
        preview::StartOfficeToPdf(tools_.office, document, running->directory + "profile",
                                  limits_.office, Listening(running->said));
  } else {
    running->pdf = document;
    StartFacts(*running);
  }
  if (running->run == nullptr) return fail("its converter cannot be started");
  running_.push_back(std::move(running));
}

void Conversions::StartFacts(Running& running) {
  running.stage = Running::Stage::kFacts;
  running.run = platform::StartLimitedProgram(
      PdfFactsArguments(tools_.pdfinfo), limits_.ghostscript,
      [facts = running.facts](std::string_view line) {
        facts->Take(line);
        return false;
      },
      running.pdf);
}

void Conversions::StartPostScript(Running& running, bool rasterized) {
  running.stage = rasterized ? Running::Stage::kRasterized : Running::Stage::kPostScript;
  running.said = std::make_shared<LastWords>();
  running.run =
      platform::StartLimitedProgram(PostScriptArguments(tools_.pdftops, rasterized),
                                    limits_.ghostscript, Listening(running.said), running.pdf);
  if (running.run != nullptr)
    running.counter = std::make_unique<PageCounter>(running.run->scratch_directory() + "output.ps");
}

void Conversions::StartDrawing(Running& running, bool of_postscript) {
  running.stage = of_postscript ? Running::Stage::kDrawPostScript : Running::Stage::kDrawDocument;
  running.run = platform::StartLimitedProgram(
      DrawPagesArguments(tools_.ghostscript, running.compared), limits_.ghostscript,
      [](std::string_view line) { return line.starts_with("Page "); },
      of_postscript ? running.kept->scratch_directory() + "output.ps" : running.pdf);
}

void Conversions::Finish(Running& running, const std::string& postscript) {
  std::string kept = running.directory + ConvertedName(documents_[running.index]);
  if (Publish(postscript, kept)) {
    results_[running.index].done = true;
    results_[running.index].postscript = kept;
    ++finished_;
  } else {
    Fail(running.index, "its PostScript could not be kept");
  }
  running.run.reset();
  running.kept.reset();
  running.rasterized.reset();
  running.drawn.reset();
}

std::optional<std::string> Conversions::WhyNoPostScript(Running& running,
                                                        std::string& detail) const {
  const platform::LimitedProgram& run = *running.run;
  std::string output = run.scratch_directory() + "output.ps";
  uint64_t size = platform::StatFile(output).size;
  const int pages = running.facts->pages;
  const int made = size > 0 ? running.counter->Look() : 0;
  detail = running.said->Best();
  // An error told is the file's: pdftops reads on past what it cannot.
  if (!running.said->error.empty()) return Damaged(made, pages);
  if (run.end() != platform::LimitedEnd::kExited || run.exit_status() != 0)
    return std::string("pdftops could not convert it");
  // It exits 0 when it could not write (a full disk): every page of the
  // PDF file must be there, and the file must end whole.
  if (made != pages || preview::ReadPromises(output).pages != pages || !EndsWhole(output, size))
    return "its PostScript was cut short: " + std::to_string(made) + " of its " +
           std::to_string(pages) + " pages were made (is the temporary directory full?)";
  return std::nullopt;
}

void Conversions::Advance(Running& running) {
  const platform::LimitedProgram& run = *running.run;
  auto fail = [&](std::string reason, std::string detail = {}) {
    Fail(running.index, std::move(reason), std::move(detail));
    running.run.reset();
  };
  using Stage = Running::Stage;
  const bool office = running.stage == Stage::kOffice;
  const platform::ProgramLimits& limits = office ? limits_.office : limits_.ghostscript;
  if (run.end() == platform::LimitedEnd::kKilledAtLimit) {
    const char* what = office                           ? "LibreOffice did not convert it "
                       : running.stage == Stage::kFacts ? "pdfinfo did not read it "
                       : running.Converting()           ? "pdftops did not convert it "
                                                        : "Ghostscript did not draw its pages ";
    return fail(what + preview::LimitReached(run, limits, office ? "" : " a page"));
  }
  switch (running.stage) {
    case Stage::kOffice: {
      // The PDF it made goes on as a PDF file of the customer's would.
      std::string made = preview::OfficePdf(run);
      if (made.empty()) return fail("LibreOffice could not convert it", running.said->Best());
      running.pdf = running.directory + "document.pdf";
      if (!Publish(made, running.pdf)) return fail("its PDF could not be kept");
      StartFacts(running);
      break;
    }
    case Stage::kFacts: {
      const PdfFacts& facts = *running.facts;
      if (facts.needs_password)
        return fail("it is protected by a password: open it and save it without one", facts.error);
      if (facts.pages < 0) return fail(Damaged(0, -1), facts.error);
      if (facts.pages == 0) return fail("it has no page");
      if (facts.pages > preview::kMostPages)
        return fail("it has " + std::to_string(facts.pages) + " pages, more than the " +
                    std::to_string(preview::kMostPages) + " an order's check takes");
      // Transparency first as PostScript draws it; compared below.
      StartPostScript(running, false);
      break;
    }
    case Stage::kPostScript:
    case Stage::kRasterized: {
      std::string detail;
      if (std::optional<std::string> why = WhyNoPostScript(running, detail))
        return fail(*why, detail);
      if (running.stage == Stage::kPostScript) {
        running.kept_pages = running.counter->fingerprints();
        running.kept = std::move(running.run);
        StartPostScript(running, true);
        break;
      }
      std::vector<int> differing =
          DifferingPages(running.kept_pages, running.counter->fingerprints());
      if (differing.empty())
        return Finish(running, running.kept->scratch_directory() + "output.ps");
      running.compared = PagesToCompare(differing);
      running.rasterized = std::move(running.run);
      StartDrawing(running, false);
      break;
    }
    case Stage::kDrawDocument:
      running.drawn = std::move(running.run);
      StartDrawing(running, true);
      break;
    case Stage::kDrawPostScript: {
      bool same = running.drawn->end() == platform::LimitedEnd::kExited &&
                  run.end() == platform::LimitedEnd::kExited;
      for (size_t k = 0; same && k < running.compared.size(); ++k)
        same = SamePicture(DrawnPage(running.drawn->scratch_directory(), k),
                           DrawnPage(run.scratch_directory(), k));
      // Where PostScript cannot show what the pages draw, they go as pictures.
      const platform::LimitedProgram& chosen = same ? *running.kept : *running.rasterized;
      return Finish(running, chosen.scratch_directory() + "output.ps");
    }
  }
  if (running.run == nullptr) fail("its converter cannot be started");
}

std::vector<Conversions::Progress> Conversions::progress() const {
  std::vector<Progress> told;
  for (const auto& running : running_)
    if (running->Converting() && running->counter != nullptr)
      told.push_back({running->index, running->counter->pages(), running->facts->pages});
  return told;
}

bool Conversions::Step(int wait_ms) {
  while (next_ < documents_.size() && static_cast<int>(running_.size()) < at_once_) Start(next_++);
  constexpr int kLookMs = 5;
  for (int waited = 0; !running_.empty(); waited += kLookMs) {
    bool ended = false;
    for (auto it = running_.begin(); it != running_.end();) {
      Running& running = **it;
      // The pages written are its marks of progress.
      if (running.Converting() && running.counter != nullptr) {
        int before = running.counter->pages();
        if (running.counter->Look() > before) running.run->MarkProgress();
      }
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
