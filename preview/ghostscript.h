// Ghostscript as this program runs it: on one file from outside at a time,
// with -dSAFER, in a scratch directory of its own and under limits, to check
// a slide file or to draw its first page.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/limited_program.h"

namespace preview {

// The gs program along PATH; empty when Ghostscript is not installed.
std::string FindGhostscript();

// Whether the file starts as PostScript does ("%!") or as an EPS file with a
// DOS binary header.
bool StartsLikePostScript(const std::string& path);

struct FileCheck {
  enum class Verdict { kGood, kUnreadable, kNotPostScript, kFailed, kTimedOut, kNoPage };
  Verdict verdict = Verdict::kGood;
  std::string reason;        // for the customer, empty when good
  int pages = 0;             // 0 when Ghostscript did not run
  std::string bounding_box;  // of the first page, "llx lly urx ury" in points
};

// The check of a file without Ghostscript: its start alone.
FileCheck CheckStart(const std::string& path);

// Ghostscript's arguments: the check of a file (every page to the
// bounding-box device), and the drawing of its first page as the PNG output.
std::vector<std::string> CheckArguments(const std::string& gs, const std::string& path);
std::vector<std::string> RenderArguments(const std::string& gs, const std::string& path, int dpi,
                                         const std::string& output);

// Ghostscript rendering every page to the bounding-box device.
std::unique_ptr<platform::LimitedProgram> StartCheck(const std::string& gs, const std::string& path,
                                                     const platform::ProgramLimits& limits);
// What an ended check found.
FileCheck CheckResult(const platform::LimitedProgram& run, const platform::ProgramLimits& limits);

// Ghostscript drawing the first page as page.png in its scratch directory,
// at dpi dots per inch.
std::unique_ptr<platform::LimitedProgram> StartRender(const std::string& gs,
                                                      const std::string& path, int dpi,
                                                      const platform::ProgramLimits& limits);
// The picture an ended render drew; empty when it drew none.
std::string RenderedPicture(const platform::LimitedProgram& run);

}  // namespace preview
