/*
 * Shows the renderer's outcome for the selected file in a modeless dialog. SelectionChanged
 * remembers the path and, while the window exists, sends it to the renderer; Tick later fetches
 * the outcome and puts it in the picture control. Tick must be called regularly, as it also
 * carries out a close asked for in the dialog's procedure.
 */
#include "preview/preview_window.h"

#include "platform/path_parts.h"
#include "resources/control_ids.h"
#include "resources/dialogs.h"

namespace preview {

using platform::Message;
using platform::MessageKind;
using resources::kPreviewName;
using resources::kPreviewPicture;

platform::Window* PreviewWindow::Window() const {
  // Looked up by handle on each use, so callers must be ready for null.
  return window_ == 0 ? nullptr : desktop_.ui.FindWindow(window_);
}

void PreviewWindow::Toggle() {
  if (shown())
    Hide();
  else
    Show();
}

void PreviewWindow::Show() {
  if (shown()) return;
  const platform::DialogTemplate* found = resources::FindDialog("DLG_PREVIEW");
  if (found == nullptr) return;
  platform::Window* window = desktop_.ui.CreateModelessDialog(
      *found,
      [this](platform::Window&, const Message& message) -> intptr_t {
        // Close, Escape and the title bar's close button hide it, at the
        // next tick: a window is not taken apart inside its own procedure.
        if (message.kind != MessageKind::kCommand || message.id != platform::kIdCancel) return 0;
        close_requested_ = true;
        return 1;
      },
      desktop_.main_window);
  if (window == nullptr) return;
  window_ = window->handle();
  // Beside the main window, where the screen has room.
  if (platform::Window* main = desktop_.ui.FindWindow(desktop_.main_window)) {
    platform::Rect bounds = main->Bounds();
    window->Move(bounds.right + 8, bounds.top);
  }
  window->Show();
  std::string path = selected_;
  // Cleared first, because SelectionChanged ignores a path equal to selected_ and would draw
  // nothing for a file chosen while the window was hidden.
  selected_.clear();
  SelectionChanged(path);
}

void PreviewWindow::Hide() {
  // Reset here so that an old close request cannot hide the window when it is next shown.
  close_requested_ = false;
  if (platform::Window* window = Window()) desktop_.ui.DestroyWindow(window);
  window_ = 0;
  // The empty path ends a render still going. The destructor comes through here too, so the
  // renderer and the desktop must outlive this object.
  renderer_.Request("");
}

void PreviewWindow::SelectionChanged(const std::string& path) {
  if (path == selected_) return;
  selected_ = path;
  platform::Window* window = Window();
  if (window == nullptr) return;  // drawn when the window is shown
  window->SetText(kPreviewName, std::string(platform::FileNamePart(path)));
  window->SetText(kPreviewPicture, path.empty() ? "No file selected." : "Drawing the first page…");
  renderer_.Request(path);
}

void PreviewWindow::Tick() {
  // Done before the window is looked up, so nothing is drawn into one about to go.
  if (close_requested_) Hide();
  platform::Window* window = Window();
  if (window == nullptr) return;
  std::optional<PreviewRenderer::Shown> shown = renderer_.Poll();
  // An outcome for another file than the one now selected is dropped.
  if (!shown || shown->path != selected_) return;
  if (shown->picture.empty())
    window->SetText(kPreviewPicture, shown->reason);
  else
    window->SetPicture(kPreviewPicture, shown->picture);
}

}  // namespace preview
