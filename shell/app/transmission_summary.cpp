/*
 * Shows a delivery's summary in a modal dialog, where OK and Cancel both close it and a button
 * copies the text to the clipboard.
 */
#include "shell/app/transmission_summary.h"

#include "resources/control_ids.h"
#include "resources/string_table.h"

namespace shell {

using resources::kCopyToClipboard;
using resources::kSummaryDestination;
using resources::kSummaryText;

void ShowTransmissionSummary(Desktop& desktop, Messenger& messenger,
                             const std::string& destination_name, const std::string& summary) {
  RunModalDialog(
      desktop, "DLG_TRANSSUM", [&](platform::Window& dialog, const platform::Message& message) {
        // The procedure works on references to the caller's strings, which hold because the dialog
        // ends before this function returns.
        return DPROCXMITSUMM(desktop, messenger, summary, destination_name, dialog, message);
      });
}

intptr_t DPROCXMITSUMM(Desktop& desktop, Messenger& messenger, const std::string& summary,
                       const std::string& destination_name, platform::Window& dialog,
                       const platform::Message& message) {
  if (message.kind == platform::MessageKind::kInitDialog) {
    CentreDialog(desktop, dialog);
    dialog.SetText(kSummaryDestination, destination_name);
    InstallScrollTextFilter(dialog, kSummaryText);
    dialog.SetText(kSummaryText, summary);
    dialog.SetTabStops(kSummaryText, {64});
    dialog.SetFocus(platform::kIdOk);
    // The focus was placed on OK above; by the Windows dialog convention, 0 from initialization
    // leaves it there.
    return 0;
  }
  if (message.kind != platform::MessageKind::kCommand) return 0;
  if (message.id == platform::kIdOk || message.id == platform::kIdCancel) {
    dialog.End(1);
    return 1;
  }
  if (message.id == kCopyToClipboard) {
    // Copies the caller's string rather than the control's text. A failure is told, and the dialog
    // stays open either way.
    if (!desktop.ui.SetClipboardText(summary))
      messenger.ShowWarning(dialog.handle(), resources::kTextCannotSaveClipboard);
    return 1;
  }
  return 0;
}

}  // namespace shell
