/*
 * Runs the check of an order's files and asks the customer about what it finds. PreflightOrder
 * hands the check to RunUnderStatus as a StatusWork, which steps it in short slices and polls for
 * Cancel between them. Once the work is done, the results become two lists, failed and warned, and
 * an order with anything in either needs a Yes to go.
 */
#include "dispatch/preflight_stage.h"

#include "platform/path_parts.h"
#include "preview/preflight.h"
#include "preview/slide_frame.h"
#include "resources/string_table.h"

namespace dispatch {
namespace {

constexpr int kStepMs = 100;  // the front end has its turn at least this often

}  // namespace

bool RunUnderStatus(DispatchContext& context, frontend::Stage stage, const StatusWork& work) {
  frontend::OrderProgress& progress = context.progress;
  if (!progress.StageBegan(stage)) return false;
  bool cancelled = false;
  // A step that reports the work done ends the loop before the front end is served again, so
  // Cancel counts only between steps. Where StageBegan refused, there is no StageEnded either.
  while (!cancelled && !work.step(kStepMs)) {
    std::string detail = work.detail ? work.detail() : std::string();
    progress.StageText(
        frontend::FilledText(context.strings, work.progress_text,
                             {std::to_string(work.done()), std::to_string(work.total),
                              detail.empty() ? "" : "  " + detail}));
    cancelled = progress.Serve(0);
  }
  if (cancelled) work.cancel();
  progress.StageEnded();
  return !cancelled;
}

bool PreflightOrder(DispatchContext& context, const std::vector<orderdata::OrderFile>& files,
                    const std::vector<std::string>& warnings) {
  if (!context.preflight || files.empty()) {
    if (!warnings.empty()) context.progress.Warned(warnings);
    return true;
  }
  std::vector<std::string> paths;
  for (const orderdata::OrderFile& file : files) paths.push_back(file.path);
  preview::Preflight preflight(paths, context.ghostscript, context.preflight_limits,
                               platform::UsableProcessors());
  if (!RunUnderStatus(
          context, frontend::Stage::kChecking,
          {[&preflight](int ms) { return preflight.Step(ms); },
           [&preflight] { preflight.Cancel(); }, [&preflight] { return preflight.checked(); },
           preflight.total(), resources::kTextCheckingSlides}))
    return false;
  std::vector<std::string> failed, warned = warnings;
  for (size_t k = 0; k < paths.size(); ++k) {
    // The results are read by the position of the path, and paths follows the order of files, so k
    // means the same file in the three lists.
    const preview::FileCheck& check = preflight.results()[k];
    std::string name(platform::FileNamePart(paths[k]));
    std::string line = preview::CheckLine(name, check);
    context.progress.Said(frontend::Source::kCheck, line);
    for (const std::string& shape : preview::ShapeLines(name, check.page_shapes))
      context.progress.Said(frontend::Source::kCheck, shape);
    if (check.verdict != preview::FileCheck::Verdict::kGood) {
      // A failed file is asked about by its check line alone; its frame is not looked at.
      failed.push_back(line);
    } else if (files[k].mix.counts[0] > 0) {  // slides ordered: the frame is 3:2
      std::vector<std::string> borders = preview::FrameWarnings(name, check.page_shapes);
      warned.insert(warned.end(), borders.begin(), borders.end());
    }
  }
  if (failed.empty() && warned.empty()) return true;
  return context.questions.SendAnyway(failed, warned) == frontend::Answer::kYes;
}

}  // namespace dispatch
