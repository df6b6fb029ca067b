/*
 * Turns a call's progress into filled texts for the display, and the display's Cancel into abort
 * flags shared with the rest of the call. Figures and status reach the display only between Open
 * and Close.
 */
#include "session/call_status.h"

#include "resources/string_table.h"

namespace session {

using frontend::CallField;

std::optional<std::string> CallStatus::Filled(unsigned text_id, shell::TemplateArg text,
                                              uint32_t number) const {
  auto loaded = strings_.Load(resources::CountedText(text_id, number), 512);
  if (!loaded) return std::nullopt;
  return shell::FillTemplate(*loaded, text, std::to_string(number));
}

// The callback holds this object's address, so the object must stay in place while the display can
// call it. open_ is set before the two fields because Field drops everything until then.
bool CallStatus::Open(const std::string& destination_name, const std::string& phone_number) {
  cancel_taken_ = false;
  if (!display_.Open([this] { Cancel(); })) return false;
  open_ = true;
  Field(CallField::kDestination, resources::kTextDestinationIs, destination_name, 0);
  Field(CallField::kPhoneNumber, resources::kTextPhoneNumberIs, phone_number, 0);
  return true;
}

void CallStatus::Close() {
  if (!open_) return;
  open_ = false;
  display_.Close();
}

void CallStatus::Field(CallField field, unsigned text_id, shell::TemplateArg text,
                       uint32_t number) {
  if (!open_) return;
  if (auto filled = Filled(text_id, text, number)) display_.Field(field, *filled);
}

// The number is recorded even with the display closed, and as passed in, before CountedText, so
// UpdateProgress can compare it.
void CallStatus::ShowStatus(unsigned text_id, shell::TemplateArg text, uint32_t number) {
  progress_.status_text_id = text_id;
  if (!open_) return;
  display_.Status(text_id, Filled(text_id, text, number).value_or(""), progress_.current_name,
                  BytesSent(), totals_.TotalBytes);
}

void CallStatus::Cancel() {
  if (cancel_taken_) return;
  cancel_taken_ = true;
  abort_.Cancelled = abort_.ReadAbort = abort_.WriteAbort = true;
  abort_.CancelFile = abort_.CancelBatch = true;
  abort_.StopTransfer = true;
  ShowStatus(resources::kTextTransmissionCancelled);
}

void CallStatus::UpdateProgress() {
  if (!open_) return;
  if (progress_.status_text_id != resources::kTextNowBeingSent)
    ShowStatus(resources::kTextNowBeingSent, progress_.current_name, progress_.current_size);
  // With a total of 1000, 400 sent leaves 600, while 1010 sent shows 0; the bare unsigned
  // subtraction would wrap to 4294967286.
  uint32_t sent = BytesSent();
  Field(CallField::kBytesSent, resources::kTextBytesSent, "", sent);
  // The host's reply to a file header counts too, so more can be counted
  // than the total: what is left never goes below 0.
  Field(CallField::kBytesLeft, resources::kTextBytesLeft, "",
        sent < totals_.TotalBytes ? totals_.TotalBytes - sent : 0);
  display_.Bytes(progress_.current_name, sent, totals_.TotalBytes);
}

}  // namespace session
