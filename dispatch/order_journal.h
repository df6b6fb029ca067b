// What the order history keeps of a Send, taken from what its steps told and
// returned.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dispatch/pipeline.h"
#include "history/order_history.h"

namespace dispatch {

// The order as it begins: its way as far as it is known, the instructions,
// the billing's kind and each file with its SHA-256 and mix.
history::OrderRecord OrderRecordAtStart(const DispatchContext& context, const SendSession& session);

// How the Send ended: every file arrived; a Cancel or the customer's No;
// a refusal; any other stop.
history::Outcome OutcomeOf(bool delivered, bool cancelled, StepStatus stop);

// The history's record of one Send, written as it goes: begun at once,
// each file as it arrives, where it goes as the channel learns it, the end
// with the channel's report. Nothing without a history.
class OrderJournal final : public ChannelEvents {
 public:
  OrderJournal(DispatchContext& context, SendSession& session);
  OrderJournal(const OrderJournal&) = delete;
  OrderJournal& operator=(const OrderJournal&) = delete;

  void Learnt(history::Way way, const std::string& destination,
              const std::optional<std::string>& number) override;
  // Recorded as delivered at once; End writes its summary.
  void Completed(const std::optional<std::string>& number) override;
  // The order's file at position arrived.
  void NoteArrival(size_t position);
  // Every file arrived (in the order's archive).
  void NoteEveryArrival();
  // How the order ended, into result, and recorded so.
  void End(const ChannelReport& report, history::Outcome outcome, SendResult& result);

 private:
  // The files before until arrived.
  void NoteArrivalsUntil(size_t until);

  history::OrderRecorder* recorder_;
  std::vector<bool> arrived_;  // by the file's position
};

}  // namespace dispatch
