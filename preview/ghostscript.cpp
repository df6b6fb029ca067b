/*
 * Builds Ghostscript's command lines, runs it on one PostScript file under limits, and turns what
 * it prints into a verdict or a picture. For a check, StartCheck hands the run's lines to
 * TakeCheckLine, which gathers them in a CheckProgress shared by the run's watcher and the
 * RunningCheck. Once the run has ended, CheckResult weighs that progress against the exit and
 * against what ReadPromises finds in the file's own comments. For a picture, StartRender has the
 * first page written into the run's scratch directory, and RenderedPicture reads it from there
 * after the end.
 */
#include "preview/ghostscript.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/file_system.h"
#include "platform/process.h"

namespace preview {
namespace {

// What every run shares: no prompts, no display, no file of the system's
// but the one named, and the one file to read.
std::vector<std::string> BaseArguments(const std::string& gs) {
  // -dBATCH makes Ghostscript exit after the file and -dNOPAUSE keeps it from waiting at each
  // page; without them a run would sit until its limit. -q keeps the banner out of the lines read.
  return {gs, "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dNOINTERPOLATE"};
}

// Ghostscript's message for the customer from a line of its: from its
// "Error:", or the error a ps2write prologue handled ("%%[ Error handled by
// opdfread.ps ..."), shown as plain text (a random file's bytes are not).
std::string ErrorLine(std::string_view line) {
  size_t at = line.find("Error:");
  // 4 skips "%%[ ", so the message begins at "Error handled by".
  if (at == std::string_view::npos && line.starts_with("%%[ Error")) at = 4;
  if (at == std::string_view::npos) return {};
  return PlainLine(line.substr(at), 120);
}

// Run before the file: at each page's end its size is told ("%%PageSize:
// 720 480"), as the file's page device has it.
constexpr const char* kTellPageSizes =
    "<< /EndPage { exch pop dup 0 eq { (%%PageSize: ) print currentpagedevice /PageSize get "
    "dup 0 get =only ( ) print 1 get = flush } if 2 ne } bind >> setpagedevice";
// The bounding-box device's own page, for a file that sets no size.
constexpr double kUnsetPageSize = 100000;

// The value of a DSC comment line ("%%Pages: 40" gives "40"), if it is one.
std::optional<std::string_view> CommentValue(std::string_view line, std::string_view name) {
  // No value and an empty value differ: another line gives nullopt, a bare "%%Pages:" gives "".
  if (!line.starts_with(name)) return std::nullopt;
  // Lines are split at '\n' alone, so a file with CRLF ends leaves a '\r' here to trim.
  std::string_view value = line.substr(name.size());
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.remove_suffix(1);
  return value;
}

std::optional<int> PageCount(std::string_view value) {
  int pages = 0;
  // from_chars skips no blanks, so the value must come trimmed. It stops at the first non-digit
  // ("40 1" gives 40); no digits, or a number too large for int, is a failure.
  auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), pages);
  if (failure != std::errc() || pages < 0) return std::nullopt;
  return pages;
}

// Hands visit one line at a time, without its '\n', until it returns false. A last line without
// '\n' is visited too, and a final '\n' adds no empty line after it.
template <typename Visit>
void ForEachLine(std::string_view text, Visit visit) {
  while (!text.empty()) {
    size_t end = text.find('\n');
    if (!visit(text.substr(0, end))) return;
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
}

}  // namespace

bool TakeCheckLine(CheckProgress& seen, std::string_view line) {
  constexpr std::string_view kSize = "%%PageSize: ";
  if (line.starts_with(kSize)) {
    PageShape shape;
    // Its page by the sizes told before it: the boxes' stream may be ahead
    // of this one or behind.
    shape.page = ++seen.sizes_told;
    // sscanf needs a terminated string, which a view into the line is not.
    std::string sizes(line.substr(kSize.size()));
    // A size left out here has still been counted, so later pages keep their numbers: with page 2
    // unset, the next shape is page 3. kMostShapes bounds the memory a file of endless pages can
    // take.
    if (std::sscanf(sizes.c_str(), "%lf %lf", &shape.width, &shape.height) == 2 &&
        shape.width > 0 && shape.height > 0 && shape.width < kUnsetPageSize &&
        shape.height < kUnsetPageSize && seen.page_shapes.size() < kMostShapes)
      seen.page_shapes.push_back(shape);
    return false;
  }
  // The device also writes a %%HiResBoundingBox line, which this prefix does not match, so a page
  // is counted once.
  constexpr std::string_view kBox = "%%BoundingBox: ";
  // The bounding-box device writes one such line per page.
  if (line.starts_with(kBox)) {
    if (++seen.pages == 1) seen.bounding_box = std::string(line.substr(kBox.size()));
    return true;
  }
  // The first error stays; later ones are often its consequences.
  if (seen.error.empty()) seen.error = ErrorLine(line);
  return false;
}

std::string PlainLine(std::string_view line, size_t most) {
  std::string shown;
  for (size_t k = 0; k < line.size() && shown.size() < most; ++k) {
    unsigned char c = static_cast<unsigned char>(line[k]);
    shown += c >= 0x20 && c < 0x7f ? static_cast<char>(c) : '?';
  }
  return shown;
}

std::string LimitReached(const platform::LimitedProgram& run, const platform::ProgramLimits& limits,
                         std::string_view per) {
  // With seconds 120 and wall_factor 3 this says 360 s; a factor of 0 counts as 1. per is left
  // out, as it belongs to the processor time.
  if (run.ended_by_wall_clock())
    return "within " + std::to_string(limits.seconds * std::max(1, limits.wall_factor)) + " s";
  return "within " + std::to_string(limits.seconds) + " s of processor time" + std::string(per);
}

std::string FindGhostscript() { return platform::FindOnPath("gs", true); }

bool StartsLikePostScript(const std::string& path) {
  auto file = platform::OpenInputFile(path);
  uint8_t start[4] = {};
  // Two bytes are enough for "%!". In a shorter file the rest of start stays zero and cannot match
  // the DOS header.
  if (!file || file->Read(start, sizeof start) < 2) return false;
  static constexpr uint8_t kDosEps[4] = {0xC5, 0xD0, 0xD3, 0xC6};
  return (start[0] == '%' && start[1] == '!') || std::memcmp(start, kDosEps, 4) == 0;
}

FileCheck CheckStart(const std::string& path) {
  FileCheck check;
  // Asked first, because StartsLikePostScript also answers false for a file it cannot open.
  if (!platform::StatFile(path).readable) {
    check.verdict = FileCheck::Verdict::kUnreadable;
    check.reason = "it cannot be read";
  } else if (!StartsLikePostScript(path)) {
    check.verdict = FileCheck::Verdict::kNotPostScript;
    check.reason = "it is not PostScript (it does not start with %!)";
  }
  return check;
}

DocumentPromises ReadPromises(const std::string& path) {
  DocumentPromises promises;
  constexpr size_t kLooked = 64 * 1024;
  std::optional<std::string> head = platform::ReadFileRange(path, 0, kLooked);
  // Only a file that says it keeps the conventions promises anything.
  if (!head || !head->starts_with("%!PS-Adobe-")) return promises;
  bool pages_at_end = false;
  ForEachLine(*head, [&](std::string_view line) {
    // The header ends at the first line without '%', an empty one included.
    if (line.starts_with("%%EndComments") || !line.starts_with("%")) return false;
    // Any deferred comment counts, such as "%%BoundingBox: (atend)", not just the page count.
    if (line.find("(atend)") != std::string_view::npos) promises.trailer_promised = true;
    if (auto value = CommentValue(line, "%%Pages:")) {
      pages_at_end = value->starts_with("(atend)");
      if (!pages_at_end) promises.pages = PageCount(*value);
    }
    return true;
  });
  uint64_t size = platform::StatFile(path).size;
  // A file of 100000 bytes is read from 34464 on; one of 64 KB or less is read whole again.
  std::optional<std::string> tail =
      platform::ReadFileRange(path, size > kLooked ? size - kLooked : 0, kLooked);
  if (!tail) return promises;
  // The last match is taken, as an embedded document may bring a trailer of its own. The '\n' ties
  // it to a line's start, and trailer + 1 below steps over it.
  size_t trailer = tail->rfind("\n%%Trailer");
  promises.has_trailer = trailer != std::string::npos;
  if (promises.has_trailer && pages_at_end)
    ForEachLine(std::string_view(*tail).substr(trailer + 1), [&](std::string_view line) {
      if (auto value = CommentValue(line, "%%Pages:")) promises.pages = PageCount(*value);
      return true;
    });
  return promises;
}

std::vector<std::string> CheckArguments(const std::string& gs, const std::string& path) {
  std::vector<std::string> argv = BaseArguments(gs);
  // -c takes what follows as PostScript until -f, which makes path a file name again. The
  // page-size code must stand before the file to be in force for its first page.
  argv.insert(argv.end(), {"-sDEVICE=bbox", "-c", kTellPageSizes, "-f", path});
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

std::unique_ptr<RunningCheck> StartCheck(const std::string& gs, const std::string& path,
                                         const platform::ProgramLimits& limits) {
  auto check = std::make_unique<RunningCheck>();
  check->path = path;
  check->seen = std::make_shared<CheckProgress>();
  // The watcher holds its own reference to the progress, so it stays valid whichever of run and
  // RunningCheck goes first. The original path is kept for CheckResult, which reads the file's
  // comments there.
  check->run = platform::StartLimitedProgram(
      CheckArguments(gs, platform::kLimitedInputName), limits,
      [seen = check->seen](std::string_view line) { return TakeCheckLine(*seen, line); }, path);
  if (check->run == nullptr) return nullptr;
  return check;
}

FileCheck CheckResult(const RunningCheck& running, const platform::ProgramLimits& limits) {
  FileCheck check;
  using Verdict = FileCheck::Verdict;
  const platform::LimitedProgram& run = *running.run;
  const CheckProgress& seen = *running.seen;
  check.pages = seen.pages;
  check.bounding_box = seen.bounding_box;
  check.page_shapes = seen.page_shapes;
  // Tested before the general failure, which would also catch a killed run. With 4 pages seen, the
  // message names page 5.
  if (run.end() == platform::LimitedEnd::kKilledAtLimit) {
    check.verdict = Verdict::kTimedOut;
    check.reason = "Ghostscript did not finish page " + std::to_string(seen.pages + 1) + " " +
                   LimitReached(run, limits);
    return check;
  }
  // An error line is enough for failure even with exit status 0, since a document's own handler
  // can catch its error and let the run end normally.
  if (run.end() != platform::LimitedEnd::kExited || run.exit_status() != 0 || !seen.error.empty()) {
    check.verdict = Verdict::kFailed;
    check.reason =
        seen.error.empty() ? "Ghostscript could not render it" : "Ghostscript: " + seen.error;
    return check;
  }
  if (seen.pages == 0) {
    check.verdict = Verdict::kNoPage;
    check.reason = "it has no page";
    return check;
  }
  DocumentPromises promises = ReadPromises(running.path);
  // Only too few pages count: 12 seen of 40 promised is cut short, while more than promised
  // passes. Without a readable count the trailer alone decides.
  if (promises.pages && seen.pages < *promises.pages) {
    check.verdict = Verdict::kCutShort;
    check.reason = "it is cut short: it has " + std::to_string(*promises.pages) +
                   " pages and ends after " + std::to_string(seen.pages);
  } else if (promises.trailer_promised && !promises.has_trailer) {
    check.verdict = Verdict::kCutShort;
    check.reason = "it is cut short: it ends before its trailer";
  }
  return check;
}

std::unique_ptr<platform::LimitedProgram> StartRender(const std::string& gs,
                                                      const std::string& path, int dpi,
                                                      const platform::ProgramLimits& limits) {
  // Into the run's scratch directory, its working directory.
  return platform::StartLimitedProgram(
      RenderArguments(gs, platform::kLimitedInputName, dpi, "page.png"), limits, {}, path);
}

std::string RenderedPicture(const platform::LimitedProgram& run) {
  // A run ended otherwise may have left page.png half written. The exit status is not asked, so a
  // page drawn before an error is still returned.
  if (run.end() != platform::LimitedEnd::kExited) return {};
  return platform::ReadWholeFile(run.scratch_directory() + "page.png").value_or("");
}

}  // namespace preview
