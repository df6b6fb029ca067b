/*
 * Passes the steps of one order on to the history database and keeps failures there from stopping
 * the caller. Begin keeps the order's id, which the later steps need; a failed step clears it, so
 * the rest are skipped. Opening and writing share a single telling.
 */
#include "history/order_recorder.h"

namespace history {

OrderHistory* OrderRecorder::history() {
  if (!opened_) {
    // Set before the try, so an opening that fails is not repeated at each order.
    opened_ = true;
    OrderHistory::Opened opened = OrderHistory::Open(path_);
    history_ = std::move(opened.history);
    if ((!history_ || !opened.moved_to.empty()) && tell_ && !told_) {
      told_ = true;
      tell_(path_, opened.problem, opened.moved_to);
    }
  }
  return history_.get();
}

void OrderRecorder::Failed() {
  if (!told_ && tell_) {
    told_ = true;
    tell_(path_, history_->LastError(), "");
  }
  // One failed step is enough: the rest of the order is not tried.
  id_.reset();
}

void OrderRecorder::Begin(const OrderRecord& order) {
  id_.reset();
  if (history() == nullptr) return;
  id_ = history_->Begin(order);
  if (!id_) Failed();
}

void OrderRecorder::SetDestination(Way way, const std::string& destination,
                                   const std::optional<std::string>& order_number) {
  if (id_ && !history_->SetDestination(*id_, way, destination, order_number)) Failed();
}

void OrderRecorder::Arrived(size_t position) {
  if (id_ && !history_->MarkArrived(*id_, position)) Failed();
}

void OrderRecorder::Delivered(const std::optional<std::string>& order_number, size_t file_count) {
  // Unlike End, this keeps the id, so the End that follows can still write the final outcome and
  // summary.
  if (id_ && !history_->End(*id_, Outcome::kDelivered, order_number, "", file_count)) Failed();
}

void OrderRecorder::End(Outcome outcome, const std::optional<std::string>& order_number,
                        const std::string& summary, size_t arrived_count) {
  if (id_ && !history_->End(*id_, outcome, order_number, summary, arrived_count)) Failed();
  id_.reset();
}

}  // namespace history
