#include "preview/ghostscript.h"

#include <cstring>

#include "platform/file_system.h"
#include "platform/process.h"

namespace preview {
namespace {

// What every run shares: no prompts, no display, no file of the system's
// but the one named, and the one file to read.
std::vector<std::string> BaseArguments(const std::string& gs) {
  return {gs, "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dNOINTERPOLATE"};
}

// Ghostscript's message for the customer: its first "Error:" line, shown as
// plain text (a random file's bytes are not).
std::string ErrorLine(const std::string& printed) {
  size_t at = printed.find("Error:");
  if (at == std::string::npos) return {};
  std::string line;
  for (size_t k = at; k < printed.size() && printed[k] != '\n' && line.size() < 120; ++k) {
    unsigned char c = static_cast<unsigned char>(printed[k]);
    line += c >= 0x20 && c < 0x7f ? static_cast<char>(c) : '?';
  }
  return line;
}

}  // namespace

std::string FindGhostscript() { return platform::FindOnPath("gs", true); }

bool StartsLikePostScript(const std::string& path) {
  auto file = platform::OpenInputFile(path);
  uint8_t start[4] = {};
  if (!file || file->Read(start, sizeof start) < 2) return false;
  static constexpr uint8_t kDosEps[4] = {0xC5, 0xD0, 0xD3, 0xC6};
  return (start[0] == '%' && start[1] == '!') || std::memcmp(start, kDosEps, 4) == 0;
}

FileCheck CheckStart(const std::string& path) {
  FileCheck check;
  if (!platform::StatFile(path).readable) {
    check.verdict = FileCheck::Verdict::kUnreadable;
    check.reason = "it cannot be read";
  } else if (!StartsLikePostScript(path)) {
    check.verdict = FileCheck::Verdict::kNotPostScript;
    check.reason = "it is not PostScript (it does not start with %!)";
  }
  return check;
}

std::vector<std::string> CheckArguments(const std::string& gs, const std::string& path) {
  std::vector<std::string> argv = BaseArguments(gs);
  argv.insert(argv.end(), {"-sDEVICE=bbox", "-f", path});
  return argv;
}

std::vector<std::string> RenderArguments(const std::string& gs, const std::string& path, int dpi,
                                         const std::string& output) {
  std::vector<std::string> argv = BaseArguments(gs);
  argv.insert(argv.end(), {"-sDEVICE=png16m", "-r" + std::to_string(dpi), "-dTextAlphaBits=4",
                           "-dGraphicsAlphaBits=4", "-dFirstPage=1", "-dLastPage=1",
                           "-sOutputFile=" + output, "-f", path});
  return argv;
}

std::unique_ptr<platform::LimitedProgram> StartCheck(const std::string& gs, const std::string& path,
                                                     const platform::ProgramLimits& limits) {
  return platform::StartLimitedProgram(CheckArguments(gs, path), limits);
}

FileCheck CheckResult(const platform::LimitedProgram& run, const platform::ProgramLimits& limits) {
  FileCheck check;
  using Verdict = FileCheck::Verdict;
  if (run.end() == platform::LimitedEnd::kKilledAtLimit) {
    check.verdict = Verdict::kTimedOut;
    check.reason = "Ghostscript did not finish it within " + std::to_string(limits.seconds) + " s";
    return check;
  }
  // The bounding-box device writes one line of each kind per page.
  const std::string& boxes = run.errors();
  for (size_t at = boxes.find("%%BoundingBox: "); at != std::string::npos;
       at = boxes.find("%%BoundingBox: ", at + 1)) {
    if (++check.pages == 1) {
      size_t start = at + std::strlen("%%BoundingBox: ");
      check.bounding_box = boxes.substr(start, boxes.find('\n', start) - start);
    }
  }
  std::string error = ErrorLine(run.output() + "\n" + run.errors());
  if (run.end() != platform::LimitedEnd::kExited || run.exit_status() != 0 || !error.empty()) {
    check.verdict = Verdict::kFailed;
    check.reason = error.empty() ? "Ghostscript could not render it" : "Ghostscript: " + error;
  } else if (check.pages == 0) {
    check.verdict = Verdict::kNoPage;
    check.reason = "it has no page";
  }
  return check;
}

std::unique_ptr<platform::LimitedProgram> StartRender(const std::string& gs,
                                                      const std::string& path, int dpi,
                                                      const platform::ProgramLimits& limits) {
  // Into the run's scratch directory, its working directory.
  return platform::StartLimitedProgram(RenderArguments(gs, path, dpi, "page.png"), limits);
}

std::string RenderedPicture(const platform::LimitedProgram& run) {
  if (run.end() != platform::LimitedEnd::kExited) return {};
  return platform::ReadWholeFile(run.scratch_directory() + "page.png").value_or("");
}

}  // namespace preview
