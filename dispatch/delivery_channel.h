// What one Send shares between the pipeline and its delivery channel.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "dispatch/header_writer.h"
#include "history/order_history.h"
#include "order/customer_record.h"
#include "orderdata/order.h"
#include "orderdata/order_values.h"
#include "platform/file_system.h"
#include "session/send_state.h"

namespace dispatch {

using orderdata::Order;

struct DispatchState {
  session::SendTotals totals;
  session::AbortState abort;  // Cancelled and the line's abort flags
};

// Tells an order's messages on, keeping the last: the summary of an order
// that no call's log sums up.
class ToldMessages final : public frontend::Teller {
 public:
  ToldMessages(const platform::StringTable& strings, frontend::Teller& next)
      : strings_(strings), next_(next) {}
  void Tell(const frontend::Notice& notice) override {
    last_ = frontend::NoticeText(strings_, notice);
    next_.Tell(notice);
  }
  const std::string& last() const { return last_; }

 private:
  const platform::StringTable& strings_;
  frontend::Teller& next_;
  std::string last_;
};

// What lives only while a Send runs.
struct SendSession {
  SendSession(const platform::StringTable& strings, frontend::Teller& teller,
              HeaderWriter::Opener opener, const Order& given)
      : SendSession(strings, teller, std::move(opener), given, given.files) {}
  // customer: the customer's files, where the order's files are the
  // PostScript made of some of them.
  SendSession(const platform::StringTable& strings, frontend::Teller& teller,
              HeaderWriter::Opener opener, const Order& given,
              const std::vector<orderdata::OrderFile>& customer)
      : order(given),
        files(given.files),
        customer_files(customer),
        told(strings, teller),
        header(told, std::move(opener)) {}

  const Order& order;
  // The order's files, in their order: what goes.
  const std::vector<orderdata::OrderFile>& files;
  // The same files as the customer gave them (a document where its
  // PostScript goes): what the history records.
  const std::vector<orderdata::OrderFile>& customer_files;
  DispatchState state;
  ToldMessages told;  // where the order's stages and channel tell
  HeaderWriter header;
  // The files from this one on were never handed to the channel's SendFile.
  size_t unsent_from = 0;
  bool compressed = false;  // the order goes as one archive
  std::string archive_path;
  // Where the archive is made; removed with all it holds as the Send ends.
  std::unique_ptr<platform::PrivateDirectory> staging;
  uint64_t archive_size = 0;
};

// How a step of a delivery went: on, or why the order stops there.
enum class StepStatus { kGoing, kFailed, kRefused, kDeclined };

// One file handed to the channel: whether it arrived (or is held for the
// finish, which names it), and whether the order goes on after it.
struct FileResult {
  enum class Fate { kArrived, kHeld, kNotArrived };
  Fate fate = Fate::kNotArrived;
  // Why the order stops after this file; kGoing: the next file goes (a
  // file refused alone in a batch does not stop the others).
  StepStatus stop = StepStatus::kFailed;
};

// What a channel learns while it goes, told at once so that the history
// has it even if the program is killed.
class ChannelEvents {
 public:
  virtual ~ChannelEvents() = default;
  // Where the order goes, and its number or network name once known.
  virtual void Learnt(history::Way way, const std::string& destination,
                      const std::optional<std::string>& number) = 0;
  // The whole order arrived (a modem order's trailer was acknowledged),
  // before the channel undoes its call.
  virtual void Completed(const std::optional<std::string>& number) = 0;
};

// How a channel's delivery ended, as the history keeps it.
struct ChannelReport {
  bool delivered = false;  // every file of the order arrived
  history::Way way = history::Way::kModem;
  std::string destination;
  std::optional<std::string> number;  // the host's order number or network name
  std::string summary;                // as shown; empty: the last message told
  // Files held until the finish (a directory's batch): how many of the
  // order's files arrived with it.
  std::optional<size_t> arrived;
  bool taken_back = false;  // the order's files were taken out again
};

// One way an order travels, driven by the pipeline through five steps.
class DeliveryChannel {
 public:
  virtual ~DeliveryChannel() = default;
  // Prepares the channel and writes the header records; anything but
  // kGoing: nothing more but FinishOrder.
  virtual StepStatus BeginOrder() = 0;
  virtual void PrepareFile(const std::string& path, uint64_t size,
                           const orderdata::ProductMix& mix) = 0;
  // The target made ready and the header delivered.
  virtual StepStatus OpenChannel(ChannelEvents& events) = 0;
  virtual FileResult SendFile(const std::string& path, uint64_t size,
                              const orderdata::ProductMix& mix) = 0;
  // Ends the Send, whether it succeeded or an earlier step stopped it.
  virtual ChannelReport FinishOrder(ChannelEvents& events) = 0;
};

}  // namespace dispatch
