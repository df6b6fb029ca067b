/*
 * Shows a running job in a modeless window and turns its Cancel button into abort flags. Opening
 * the window disables the main one, and closing it reverses that. In between, status and packet
 * reports write into the window, while PumpStatusMessages lets its messages reach DPROCSEND.
 * Progress, totals and abort flags are shared by reference with the code doing the work, so that
 * code must check the flags itself.
 */
#include "session/send_status.h"

#include "resources/control_ids.h"
#include "resources/dialogs.h"
#include "resources/string_table.h"

namespace session {
namespace {

using platform::Message;
using platform::MessageKind;

using namespace resources;  // the control ids

}  // namespace

bool SendStatus::OpenSendStatus(const std::string& destination_name,
                                const std::string& phone_number) {
  if (!Open("DLG_SENDSTAT", resources::kTextCannotCreateWindow)) return false;
  SetStatusField(*window_, kDestination, resources::kTextDestinationIs, destination_name, 0);
  SetStatusField(*window_, kPhoneNumber, resources::kTextPhoneNumberIs, phone_number, 0);
  window_->Show();
  window_->SetFocus(0);
  return true;
}

bool SendStatus::OpenCompressionStatus() {
  if (!Open("DLG_COMPRESSSTAT", resources::kTextCompressionUnmonitored)) return false;
  window_->Show();
  return true;
}

// A missing template and a failed creation end alike: window_ is null, the caller's warning is
// shown and the main window stays enabled.
bool SendStatus::Open(const char* template_name, unsigned failure_text) {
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
  if (platform::Window* main = desktop_.ui.FindWindow(desktop_.main_window))
    main->EnableWindow(false);
  return true;
}

void SendStatus::CloseSendStatus() {
  if (window_ == nullptr) return;
  // Only a Cancel captures the mouse and changes the cursor, so only then is there anything to
  // restore. The main window is enabled before this one is destroyed, so that an enabled window is
  // there to take over.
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

bool SendStatus::SetStatusField(platform::Window& window, int control, unsigned text_id,
                                shell::TemplateArg text, uint32_t number) {
  auto loaded = messenger_.strings().Load(text_id, 512);
  if (!loaded) return false;
  window.SetText(control, shell::FillTemplate(*loaded, text, std::to_string(number)));
  return true;
}

void SendStatus::ShowStatus(unsigned text_id, shell::TemplateArg text, uint32_t number) {
  // The number is stored even when the text cannot be loaded, since UpdateProgress compares it. In
  // that case the observer gets an empty line and the control keeps its old text.
  progress_.status_text_id = text_id;
  auto loaded = messenger_.strings().Load(text_id, 512);
  status_line_ = loaded ? shell::FillTemplate(*loaded, text, std::to_string(number)) : "";
  // The compression status window has no status line.
  if (loaded && window_ != nullptr && window_->HasControl(kStatusLine))
    window_->SetText(kStatusLine, status_line_);
  if (observer_) observer_(status_line_, progress_.current_name, BytesSent(), totals_.TotalBytes);
}

void SendStatus::PumpStatusMessages(bool /*yield: the desktop serves all windows alike*/) {
  if (window_ == nullptr) return;
  if (window_->IsEnabled(platform::kIdCancel) && window_->FocusedControl() != platform::kIdCancel)
    window_->SetFocus(platform::kIdCancel);
  // A Cancel can be handled inside this call, so the abort flags may differ once it returns.
  desktop_.ui.PumpMessages();
}

void SendStatus::UpdateProgress() {
  if (window_ == nullptr) return;
  // Rewrites the line only when another text was shown last; later packets find the number already
  // matching.
  if (progress_.status_text_id != resources::kTextNowBeingSent)
    ShowStatus(resources::kTextNowBeingSent, progress_.current_name, progress_.current_size);
  window_->Redraw(kProgressBar);
  uint32_t sent = BytesSent();
  SetStatusField(*window_, kBytesSent, resources::kTextBytesSent, "", sent);
  // The host's reply to a file header counts too, so more can be counted
  // than the total: what is left never goes below 0.
  SetStatusField(*window_, kBytesLeft, resources::kTextBytesLeft, "",
                 sent < totals_.TotalBytes ? totals_.TotalBytes - sent : 0);
  if (observer_) observer_(status_line_, progress_.current_name, sent, totals_.TotalBytes);
}

void SendStatus::PaintProgressBar(platform::Painter& painter, int width, int height) {
  int x = 0;
  if (totals_.TotalBytes != 0) {
    // The product is formed in 64 bits, since 30,000,000 bytes times a width of 200 would overflow
    // 32. With 250 of 1000 bytes done and a width of 200, x is 50; the minimum keeps a count above
    // the total inside the bar.
    uint64_t done = static_cast<uint64_t>(progress_.BytesDone) + progress_.CurrentFileBytes;
    x = static_cast<int>(std::min<uint64_t>(
        done * static_cast<uint64_t>(width) / totals_.TotalBytes, static_cast<uint64_t>(width)));
  }
  painter.FillRect({0, 0, x, height}, platform::Color{128, 128, 128});
  painter.FillRect({x, 0, width, height}, platform::Color{255, 255, 255});
  painter.FrameRect({0, 0, x, height}, platform::Color{0, 0, 0});
  painter.FrameRect({x, 0, width, height}, platform::Color{0, 0, 0});
}

intptr_t SendStatus::DPROCSEND(platform::Window& dialog, const Message& message) {
  switch (message.kind) {
    case MessageKind::kInitDialog:
      dialog.SetKeyFilter(platform::kIdCancel, SUBCANCEL);
      shell::CentreDialog(desktop_, dialog);
      return 1;
    case MessageKind::kDrawItem:
      if (message.id != kProgressBar || message.painter == nullptr) return 0;
      PaintProgressBar(*message.painter, message.width, message.height);
      return 1;
    case MessageKind::kCommand:
      if (message.id != platform::kIdCancel) return 0;
      // Nothing is stopped from here: the flags are only set, and the transfer ends when the code
      // that reads them next looks.
      abort_.Cancelled = abort_.ReadAbort = abort_.WriteAbort = true;
      abort_.CancelFile = abort_.CancelBatch = true;
      abort_.StopTransfer = true;
      desktop_.ui.CaptureMouse(&dialog);
      previous_cursor_ = desktop_.ui.SetWaitCursor(true);
      captured_ = true;
      // Cancel works once per window. A second press would store the wait cursor as
      // previous_cursor_, and closing would then restore the wrong one.
      dialog.Enable(platform::kIdCancel, false);
      ShowStatus(resources::kTextTransmissionCancelled);
      return 1;
    default:
      return 0;
  }
}

}  // namespace session
