// The history as the Send uses it: opened at its first use, and never in an
// order's way. A history that cannot be opened or written is told once per
// run of the program; the order goes on as if there were none.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "history/order_history.h"

namespace history {

class OrderRecorder {
 public:
  // tell: shows a problem of the history (its path and what is wrong, or
  // where a damaged history went); it runs at most once.
  using Teller = std::function<void(const std::string& path, const std::string& problem,
                                    const std::string& moved_to)>;
  OrderRecorder(std::string path, Teller tell) : path_(std::move(path)), tell_(std::move(tell)) {}

  // The history, opened now when it was not; null when there is none.
  OrderHistory* history();
  const std::string& path() const { return path_; }

  // The steps of the order under way; each does nothing without a history
  // or without an order begun.
  void Begin(const OrderRecord& order);
  void SetDestination(Way way, const std::string& destination,
                      const std::optional<std::string>& order_number);
  void Arrived(size_t position);
  void End(Outcome outcome, const std::optional<std::string>& order_number,
           const std::string& summary, size_t arrived_count);
  // The order arrived whole, told before its end (which may never come, the
  // program killed while the call ends): it reads as delivered from now on.
  void Delivered(const std::optional<std::string>& order_number, size_t file_count);
  std::optional<int64_t> current_id() const { return id_; }

 private:
  void Failed();

  std::string path_;
  Teller tell_;
  std::unique_ptr<OrderHistory> history_;
  bool opened_ = false;
  bool told_ = false;
  std::optional<int64_t> id_;
};

}  // namespace history
