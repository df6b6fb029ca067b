// What a modem call shows while it goes: the status line, its figures and
// the bytes sent, filled from the program's texts and handed to the front
// end's display; the display's Cancel becomes the call's abort request.
#pragma once

#include <optional>
#include <string>

#include "base/messages.h"
#include "frontend/call_display.h"
#include "kermit/transfer_state.h"
#include "line/line_reports.h"
#include "platform/string_table.h"
#include "session/send_state.h"

namespace session {

class CallStatus final : public line::StatusReport, public kermit::TransferObserver {
 public:
  CallStatus(const platform::StringTable& strings, frontend::CallDisplay& display,
             AbortState& abort, ProgressState& progress, SendTotals& totals)
      : strings_(strings), display_(display), abort_(abort), progress_(progress), totals_(totals) {}

  // False when the display cannot be shown: no call is made.
  bool Open(const std::string& destination_name, const std::string& phone_number);
  void Close();
  // The status line, remembering the text's number.
  void ShowStatus(unsigned text_id, shell::TemplateArg text = {}, uint32_t number = 0);
  void ShowStep(unsigned text_id, uint32_t number = 0) override { ShowStatus(text_id, "", number); }
  // A figure: the text with %1 text and %2 number.
  void Field(frontend::CallField field, unsigned text_id, shell::TemplateArg text, uint32_t number);
  // The display's turn.
  void Pump(bool yield) {
    if (open_) display_.Serve(yield);
  }
  // The display's Cancel: everything the call does stops.
  void Cancel();
  void UpdateProgress();
  // Only data packets move the count; the others (the logout's among them)
  // would put "now being sent" back on the status line.
  void DataPacketSent() override { UpdateProgress(); }

  unsigned status_text_id() const override { return progress_.status_text_id; }
  bool open() const { return open_; }

 private:
  uint32_t BytesSent() const { return progress_.BytesDone + progress_.CurrentFileBytes; }
  // The text with %1 text and %2 number; none where it is missing.
  std::optional<std::string> Filled(unsigned text_id, shell::TemplateArg text,
                                    uint32_t number) const;

  const platform::StringTable& strings_;
  frontend::CallDisplay& display_;
  AbortState& abort_;
  ProgressState& progress_;
  SendTotals& totals_;
  bool open_ = false;
  bool cancel_taken_ = false;
};

}  // namespace session
