#include "dispatch/preflight_stage.h"

#include "platform/path_parts.h"
#include "preview/preflight.h"
#include "preview/slide_frame.h"
#include "resources/control_ids.h"
#include "resources/dialogs.h"
#include "resources/string_table.h"

namespace dispatch {
namespace {

using platform::Message;
using platform::MessageKind;
using platform::Window;

constexpr int kStepMs = 100;  // the status window is answered at least this often

}  // namespace

bool RunUnderStatus(DispatchContext& context, const StatusWork& work) {
  bool cancelled = false;
  Window* status = nullptr;
  if (const platform::DialogTemplate* found = resources::FindDialog("DLG_PREFLIGHTSTAT"))
    status = context.desktop.ui.CreateModelessDialog(
        *found,
        [&cancelled](Window&, const Message& message) -> intptr_t {
          if (message.kind != MessageKind::kCommand || message.id != platform::kIdCancel) return 0;
          cancelled = true;
          return 1;
        },
        context.desktop.main_window);
  while (!cancelled && !work.step(kStepMs)) {
    if (status != nullptr) {
      std::string detail = work.detail ? work.detail() : std::string();
      status->SetText(resources::kPreflightProgress,
                      context.messenger.FillMessageFrom(
                          work.progress_text, std::to_string(work.done()),
                          std::to_string(work.total), detail.empty() ? "" : "  " + detail));
    }
    context.desktop.ui.PumpMessages();
  }
  if (cancelled) work.cancel();
  if (status != nullptr) context.desktop.ui.DestroyWindow(status);
  return !cancelled;
}

intptr_t ListFilesThatMayNotImage(DispatchContext& context, const std::vector<std::string>& lines,
                                  bool may_send_anyway) {
  return shell::RunModalDialog(
      context.desktop, "DLG_PREFLIGHT", [&](Window& dialog, const Message& message) -> intptr_t {
        if (message.kind == MessageKind::kInitDialog) {
          shell::CentreDialog(context.desktop, dialog);
          for (const std::string& line : lines) dialog.ListAdd(resources::kPreflightList, line);
          dialog.Enable(resources::kPreflightSendAnyway, may_send_anyway);
          dialog.SetFocus(platform::kIdCancel);
          return 0;
        }
        if (message.kind != MessageKind::kCommand) return 0;
        if (message.id == resources::kPreflightSendAnyway || message.id == platform::kIdCancel) {
          dialog.End(message.id == resources::kPreflightSendAnyway ? 1 : 0);
          return 1;
        }
        return 0;
      });
}

bool PreflightOrder(DispatchContext& context, const std::vector<orderdata::OrderFile>& files,
                    const std::vector<std::string>& warnings) {
  if (!context.preflight || files.empty()) {
    if (context.preflight_warned && !warnings.empty()) context.preflight_warned(warnings);
    return true;
  }
  std::vector<std::string> paths;
  for (const orderdata::OrderFile& file : files) paths.push_back(file.path);
  preview::Preflight preflight(paths, context.ghostscript, context.preflight_limits,
                               platform::UsableProcessors());
  if (!RunUnderStatus(context, {[&preflight](int ms) { return preflight.Step(ms); },
                                [&preflight] { preflight.Cancel(); },
                                [&preflight] { return preflight.checked(); }, preflight.total(),
                                resources::kTextCheckingSlides}))
    return false;
  std::vector<std::string> failed, warned = warnings;
  for (size_t k = 0; k < paths.size(); ++k) {
    const preview::FileCheck& check = preflight.results()[k];
    std::string name(platform::FileNamePart(paths[k]));
    std::string line = preview::CheckLine(name, check);
    if (context.preflight_checked) {
      context.preflight_checked(line);
      for (const std::string& shape : preview::ShapeLines(name, check.page_shapes))
        context.preflight_checked(shape);
    }
    if (check.verdict != preview::FileCheck::Verdict::kGood) {
      failed.push_back(line);
    } else if (files[k].mix.counts[0] > 0) {  // slides ordered: the frame is 3:2
      std::vector<std::string> borders = preview::FrameWarnings(name, check.page_shapes);
      warned.insert(warned.end(), borders.begin(), borders.end());
    }
  }
  if (failed.empty() && warned.empty()) return true;
  if (context.preflight_failed) {
    // Without windows a shape is only told: the order goes.
    if (context.preflight_warned && !warned.empty()) context.preflight_warned(warned);
    return failed.empty() || context.preflight_failed(failed);
  }
  failed.insert(failed.end(), warned.begin(), warned.end());
  return ListFilesThatMayNotImage(context, failed, true) == 1;
}

}  // namespace dispatch
