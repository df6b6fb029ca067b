/*
 * Edits the compression switch and the archiver's path in a modal dialog. The fields are filled
 * from the settings when it opens, and the settings change only at OK, so a cancelled dialog
 * leaves them as they were.
 */
#include "shell/app/compression_dialog.h"

#include "base/paths.h"
#include "dispatch/compression.h"
#include "resources/control_ids.h"

namespace shell {

using resources::kCompressionPath;
using resources::kUseCompression;

intptr_t DPROCCOMPRESSION(Desktop& desktop, Settings& settings, platform::Window& dialog,
                          const platform::Message& message) {
  if (message.kind == platform::MessageKind::kInitDialog) {
    CentreDialog(desktop, dialog);
    dialog.SetChecked(kUseCompression, settings.use_compression);
    dialog.SetText(kCompressionPath, settings.compression_path);
    dialog.Enable(kCompressionPath, settings.use_compression);
    return 1;
  }
  if (message.kind != platform::MessageKind::kCommand) return 0;
  if (message.id == kUseCompression) {
    // The command arrives with the box still in its old state, so the new state is its opposite
    // and is set here.
    bool on = !dialog.IsChecked(kUseCompression);
    dialog.SetChecked(kUseCompression, on);
    dialog.Enable(kCompressionPath, on);
    return 1;
  }
  if (message.id == platform::kIdOk) {
    // The path goes along even with the switch off, so turning compression off does not drop what
    // the field holds.
    dispatch::StoreCompression(settings, dialog.IsChecked(kUseCompression),
                               dialog.GetText(kCompressionPath, kPathSize));
    dialog.End(1);
    return 1;
  }
  return EndOnCancel(dialog, message.id);
}

void ShowCompressionDialog(Desktop& desktop, Settings& settings) {
  RunModalDialog(desktop, "DLG_COMPRESSION",
                 [&](platform::Window& dialog, const platform::Message& message) {
                   return DPROCCOMPRESSION(desktop, settings, dialog, message);
                 });
}

}  // namespace shell
