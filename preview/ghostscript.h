// Ghostscript as this program runs it: on one file from outside at a time,
// with -dSAFER, in a scratch directory of its own and under limits, to check
// a slide file or to draw its first page.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/limited_program.h"

namespace preview {

// A line a program printed, as plain text for the customer: at most most
// characters, each byte outside printable ASCII shown as '?'.
std::string PlainLine(std::string_view line, size_t most);

// The limit that ended a run, for a message: "within 120 s of processor
// time" (with per after it, as " a page") or, where the wall clock ended
// it, "within 360 s".
std::string LimitReached(const platform::LimitedProgram& run, const platform::ProgramLimits& limits,
                         std::string_view per = "");

// The gs program along PATH; empty when Ghostscript is not installed.
std::string FindGhostscript();

// Whether the file starts as PostScript does ("%!") or as an EPS file with a
// DOS binary header.
bool StartsLikePostScript(const std::string& path);

// A page's size in points, as its page device had it.
struct PageShape {
  int page = 0;  // from 1
  double width = 0;
  double height = 0;
};

struct FileCheck {
  enum class Verdict {
    kGood,
    kUnreadable,
    kNotPostScript,
    kFailed,
    kTimedOut,
    kNoPage,
    kCutShort,
    kTooManyPages
  };
  Verdict verdict = Verdict::kGood;
  std::string reason;        // for the customer, empty when good
  int pages = 0;             // 0 when Ghostscript did not run
  std::string bounding_box;  // of the first page, "llx lly urx ury" in points
  // Each page's size, where the file sets one (most pages up to kMostShapes).
  std::vector<PageShape> page_shapes;
};
inline constexpr size_t kMostShapes = 10000;

// The check of a file without Ghostscript: its start alone.
FileCheck CheckStart(const std::string& path);

// Ghostscript's arguments: the check of a file (every page to the
// bounding-box device), and the drawing of its first page as the PNG output.
std::vector<std::string> CheckArguments(const std::string& gs, const std::string& path);
std::vector<std::string> RenderArguments(const std::string& gs, const std::string& path, int dpi,
                                         const std::string& output);

// What a check has seen of Ghostscript's lines as they came: the pages
// rendered (never kept a line each), the first page's box, the first error.
struct CheckProgress {
  int pages = 0;
  // Page sizes told: the sizes come on standard output, the pages' boxes on
  // standard error, so each counts the pages of its own stream.
  int sizes_told = 0;
  std::string bounding_box;
  std::string error;
  std::vector<PageShape> page_shapes;
};

// Takes one line the check printed, on standard output or error, in the
// order the two streams' lines were read; true when it marks a page done.
bool TakeCheckLine(CheckProgress& seen, std::string_view line);

// Ghostscript rendering every page to the bounding-box device; the file is
// given through a link of the run's own, never by its path.
struct RunningCheck {
  std::string path;
  std::shared_ptr<CheckProgress> seen;
  std::unique_ptr<platform::LimitedProgram> run;
};
std::unique_ptr<RunningCheck> StartCheck(const std::string& gs, const std::string& path,
                                         const platform::ProgramLimits& limits);
// What an ended check found.
FileCheck CheckResult(const RunningCheck& check, const platform::ProgramLimits& limits);

// What a file's DSC comments promise of its end: its pages (from its
// header, or its trailer when the header says "(atend)"), and a trailer.
struct DocumentPromises {
  std::optional<int> pages;
  bool trailer_promised = false;
  bool has_trailer = false;
};
DocumentPromises ReadPromises(const std::string& path);

// Ghostscript drawing the first page as page.png in its scratch directory,
// at dpi dots per inch.
std::unique_ptr<platform::LimitedProgram> StartRender(const std::string& gs,
                                                      const std::string& path, int dpi,
                                                      const platform::ProgramLimits& limits);
// The picture an ended render drew; empty when it drew none.
std::string RenderedPicture(const platform::LimitedProgram& run);

}  // namespace preview
