/*
 * Drives one modeless status dialog for a modem call or a compression and keeps the main window
 * disabled while it is up. Open or OpenCompressionStatus creates the dialog, then Status, Field
 * and Bytes put the caller's figures into it, and Serve pumps messages so that it repaints and
 * Cancel can be pressed. Cancel runs the caller's callback but leaves the window up; Close gives
 * back the mouse, the cursor and the main window.
 */
#include "shell/app/status_window.h"

#include <algorithm>

#include "resources/control_ids.h"
#include "resources/dialogs.h"
#include "resources/string_table.h"

namespace shell {
namespace {

using frontend::CallField;
using platform::Message;
using platform::MessageKind;

// The control names do not match the fields one for one: the file counts go into the two label
// controls beside the byte counts, and the start time goes into kStatusTitle.
int ControlOf(CallField field) {
  switch (field) {
    case CallField::kDestination:
      return resources::kDestination;
    case CallField::kPhoneNumber:
      return resources::kPhoneNumber;
    case CallField::kFilesSent:
      return resources::kBytesSentLabel;
    case CallField::kFilesLeft:
      return resources::kBytesLeftLabel;
    case CallField::kBytesSent:
      return resources::kBytesSent;
    case CallField::kBytesLeft:
      return resources::kBytesLeft;
    case CallField::kStartedAt:
      return resources::kStatusTitle;
    case CallField::kCompletionAt:
      return resources::kTimeLeft;
  }
  return 0;
}

}  // namespace

bool StatusWindow::Open(std::function<void()> cancel) {
  if (!OpenTemplate("DLG_SENDSTAT", resources::kTextCannotCreateWindow, std::move(cancel)))
    return false;
  window_->Show();
  window_->SetFocus(0);
  return true;
}

bool StatusWindow::OpenCompressionStatus(std::function<void()> cancel) {
  if (!OpenTemplate("DLG_COMPRESSSTAT", resources::kTextCompressionUnmonitored, std::move(cancel)))
    return false;
  window_->Show();
  return true;
}

// window_ is overwritten here without a look at its old value, so an earlier dialog has to be
// closed first. The figures are zeroed before the dialog exists, so the bar starts empty.
bool StatusWindow::OpenTemplate(const char* template_name, unsigned failure_text,
                                std::function<void()> cancel) {
  cancel_ = std::move(cancel);
  sent_ = total_ = 0;
  const platform::DialogTemplate* dialog = resources::FindDialog(template_name);
  window_ = dialog == nullptr ? nullptr
                              : desktop_.ui.CreateModelessDialog(
                                    *dialog,
                                    [this](platform::Window& window, const Message& message) {
                                      return DPROCSEND(window, message);
                                    },
                                    desktop_.main_window);
  if (window_ == nullptr) {
    messenger_.ShowWarning(0, failure_text);
    return false;
  }
  desktop_.status_window = window_->handle();
  // The main window is disabled after the creation has succeeded; the failure path above returns
  // with it still enabled.
  if (platform::Window* main = desktop_.ui.FindWindow(desktop_.main_window))
    main->EnableWindow(false);
  return true;
}

// Does nothing without a window, so the destructor may call it after an explicit Close. The mouse
// and cursor are given back only if Cancel took them.
void StatusWindow::Close() {
  if (window_ == nullptr) return;
  if (captured_) {
    desktop_.ui.SetWaitCursor(previous_cursor_);
    desktop_.ui.CaptureMouse(nullptr);
    captured_ = false;
  }
  if (platform::Window* main = desktop_.ui.FindWindow(desktop_.main_window))
    main->EnableWindow(true);
  desktop_.ui.DestroyWindow(window_);
  window_ = nullptr;
  desktop_.status_window = 0;
}

void StatusWindow::Status(unsigned /*text_id*/, const std::string& line, std::string_view,
                          uint32_t sent, uint32_t total) {
  sent_ = sent;
  total_ = total;
  // The compression status window has no status line.
  if (window_ != nullptr && window_->HasControl(resources::kStatusLine))
    window_->SetText(resources::kStatusLine, line);
}

void StatusWindow::Field(CallField field, const std::string& text) {
  if (window_ != nullptr) window_->SetText(ControlOf(field), text);
}

void StatusWindow::Bytes(std::string_view, uint32_t sent, uint32_t total) {
  sent_ = sent;
  total_ = total;
  if (window_ != nullptr) window_->Redraw(resources::kProgressBar);
}

// Moves the focus back to Cancel while that button is enabled; once it has been pressed and
// disabled, the focus is left alone.
void StatusWindow::Serve(bool /*yield: the desktop serves all windows alike*/) {
  if (window_ == nullptr) return;
  if (window_->IsEnabled(platform::kIdCancel) && window_->FocusedControl() != platform::kIdCancel)
    window_->SetFocus(platform::kIdCancel);
  desktop_.ui.PumpMessages();
}

void StatusWindow::PaintProgressBar(platform::Painter& painter, int width, int height) {
  int x = 0;
  // The product is taken in 64 bits: 20000000 bytes times a width of 300 would not fit in 32. With
  // 50 of 200 sent and a width of 300, x is 75; more sent than the total stops at the full width,
  // and a total of 0 leaves the bar empty.
  if (total_ != 0)
    x = static_cast<int>(std::min<uint64_t>(uint64_t{sent_} * static_cast<uint64_t>(width) / total_,
                                            static_cast<uint64_t>(width)));
  painter.FillRect({0, 0, x, height}, platform::Color{128, 128, 128});
  painter.FillRect({x, 0, width, height}, platform::Color{255, 255, 255});
  painter.FrameRect({0, 0, x, height}, platform::Color{0, 0, 0});
  painter.FrameRect({x, 0, width, height}, platform::Color{0, 0, 0});
}

intptr_t StatusWindow::DPROCSEND(platform::Window& dialog, const Message& message) {
  switch (message.kind) {
    case MessageKind::kInitDialog:
      dialog.SetKeyFilter(platform::kIdCancel, SUBCANCEL);
      CentreDialog(desktop_, dialog);
      return 1;
    case MessageKind::kDrawItem:
      if (message.id != resources::kProgressBar || message.painter == nullptr) return 0;
      PaintProgressBar(*message.painter, message.width, message.height);
      return 1;
    case MessageKind::kCommand:
      if (message.id != platform::kIdCancel) return 0;
      desktop_.ui.CaptureMouse(&dialog);
      previous_cursor_ = desktop_.ui.SetWaitCursor(true);
      // Set before the callback runs, so that a Close made from inside it already releases the
      // mouse and restores the cursor.
      captured_ = true;
      dialog.Enable(platform::kIdCancel, false);
      if (cancel_) cancel_();
      return 1;
    default:
      return 0;
  }
}

}  // namespace shell
