// What the order history keeps of a Send, taken from the Send's records.
#pragma once

#include <vector>
#include "dispatch/pipeline.h"

#include "history/order_history.h"

namespace dispatch {

// The order as it begins: its way as far as it is known, the instructions,
// the billing's kind and each file with its SHA-256 and mix.
history::OrderRecord OrderRecordAtStart(const DispatchContext& context, const SendSession& session);

// How the Send ended.
history::Outcome OutcomeOf(const SendSession& session);

// The history's record of one Send, written as it goes: begun at once,
// each file as it arrives, the end with what the channel learnt. Nothing
// without a history.
class OrderJournal {
 public:
  OrderJournal(DispatchContext& context, SendSession& session);
  ~OrderJournal();
  OrderJournal(const OrderJournal&) = delete;
  OrderJournal& operator=(const OrderJournal&) = delete;
  // The way and destination, and the order number, once the channel knows
  // them (the channel tells them through the session's learnt).
  void NoteDestination();
  // The order's file at position arrived.
  void NoteArrival(size_t position);
  // Every file arrived (in the order's archive).
  void NoteEveryArrival();
  // The whole order arrived (the channel tells it through the session's
  // completed): recorded as delivered at once, End writes its summary.
  void NoteCompleted();
  // How the order ended, into result, and recorded so.
  void End(SendResult& result);

 private:
  // The files before until arrived.
  void NoteArrivalsUntil(size_t until);

  DispatchContext& context_;
  SendSession& session_;
  history::OrderRecorder* recorder_;
  std::vector<bool> arrived_;  // by the file's position
};

}  // namespace dispatch
