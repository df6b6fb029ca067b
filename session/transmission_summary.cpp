/*
 * Runs a modal dialog that shows an active log's final text, then ends that log. The dialog
 * procedure only reads the log, once to fill the text field and again on each copy, so the log
 * must stay open until the modal call returns.
 */
#include "session/transmission_summary.h"

#include "resources/control_ids.h"
#include "resources/string_table.h"

namespace session {

using resources::kCopyToClipboard;
using resources::kSummaryDestination;
using resources::kSummaryText;

void ShowTransmissionSummary(shell::Desktop& desktop, shell::Messenger& messenger, SessionLog& log,
                             const std::string& destination_name) {
  if (!log.active()) return;
  shell::RunModalDialog(
      desktop, "DLG_TRANSSUM", [&](platform::Window& dialog, const platform::Message& message) {
        return DPROCXMITSUMM(desktop, messenger, log, destination_name, dialog, message);
      });
  // Comes after the dialog has closed, because its copy command still calls FinalText on this log.
  log.EndLog();
}

intptr_t DPROCXMITSUMM(shell::Desktop& desktop, shell::Messenger& messenger, const SessionLog& log,
                       const std::string& destination_name, platform::Window& dialog,
                       const platform::Message& message) {
  if (message.kind == platform::MessageKind::kInitDialog) {
    shell::CentreDialog(desktop, dialog);
    dialog.SetText(kSummaryDestination, destination_name);
    shell::InstallScrollTextFilter(dialog, kSummaryText);
    dialog.SetText(kSummaryText, log.FinalText());
    dialog.SetTabStops(kSummaryText, {64});
    dialog.SetFocus(platform::kIdOk);
    return 0;
  }
  if (message.kind != platform::MessageKind::kCommand) return 0;
  if (message.id == platform::kIdOk || message.id == platform::kIdCancel) {
    dialog.End(1);
    return 1;
  }
  if (message.id == kCopyToClipboard) {
    // Asks the log for the text again instead of reading the control. A failed copy gives a
    // warning and leaves the dialog open.
    if (!desktop.ui.SetClipboardText(log.FinalText()))
      messenger.ShowWarning(dialog.handle(), resources::kTextCannotSaveClipboard);
    return 1;
  }
  return 0;
}

}  // namespace session
