// The Send Status window: what a modem delivery is doing, how far it is, and
// Cancel. It stays alive because the serial line's waits pump it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "kermit/transfer_state.h"
#include "line/line_reports.h"
#include "platform/window.h"
#include "session/send_state.h"
#include "base/dialog_helpers.h"
#include "base/messages.h"

namespace session {

class SendStatus final : public line::StatusReport, public kermit::TransferObserver {
 public:
  SendStatus(shell::Desktop& desktop, shell::Messenger& messenger, AbortState& abort,
             ProgressState& progress, SendTotals& totals)
      : desktop_(desktop),
        messenger_(messenger),
        abort_(abort),
        progress_(progress),
        totals_(totals) {}

  bool OpenSendStatus(const std::string& destination_name, const std::string& phone_number);
  // DLG_COMPRESSSTAT, served by the same procedure; when it cannot be made,
  // kTextCompressionUnmonitored.
  bool OpenCompressionStatus();
  void CloseSendStatus();
  // The status line, remembering the text's number.
  void ShowStatus(unsigned text_id, shell::TemplateArg text = {}, uint32_t number = 0);
  void ShowStep(unsigned text_id, uint32_t number = 0) override { ShowStatus(text_id, "", number); }
  // Fills %1 with text and %2 with number; false when the text does not exist.
  bool SetStatusField(platform::Window& window, int control, unsigned text_id,
                      shell::TemplateArg text, uint32_t number);
  void PumpStatusMessages(bool yield);
  void UpdateProgress();
  // Only data packets move the count; the others (the logout's among them)
  // would put "now being sent" back on the status line.
  void DataPacketSent() override { UpdateProgress(); }

  intptr_t DPROCSEND(platform::Window& dialog, const platform::Message& message);
  // The Cancel button's filter: the space bar does not press it.
  static bool SUBCANCEL(int key) { return key == platform::kKeySpace; }

  // Told whenever the status line or the count of bytes sent changes, so that
  // a delivery without a window can show how far it is.
  // Told the status line, the name of the file going (empty between files)
  // and the order's bytes sent of its total.
  using Observer = std::function<void(std::string_view status_line, std::string_view file_name,
                                      uint32_t sent, uint32_t total)>;
  void set_observer(Observer observer) { observer_ = std::move(observer); }

  platform::Window* window() const { return window_; }
  unsigned status_text_id() const override { return progress_.status_text_id; }
  bool mouse_captured() const { return captured_; }

 private:
  void PaintProgressBar(platform::Painter& painter, int width, int height);
  bool Open(const char* template_name, unsigned failure_text);
  uint32_t BytesSent() const { return progress_.BytesDone + progress_.CurrentFileBytes; }

  shell::Desktop& desktop_;
  shell::Messenger& messenger_;
  AbortState& abort_;
  ProgressState& progress_;
  SendTotals& totals_;
  platform::Window* window_ = nullptr;
  bool captured_ = false;
  bool previous_cursor_ = false;
  Observer observer_;
  std::string status_line_;
};

}  // namespace session
