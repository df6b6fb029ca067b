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
#include "orderdata/order_values.h"
#include "platform/file_system.h"
#include "session/send_state.h"

namespace dispatch {

// One order as it goes: what the customer chose, taken once as Send begins
// (the desktop from its records and its list, tozuk send from its options),
// and never changed by the delivery.
struct Order {
  order::CustomerData customer;             // the instructions and the billing
  std::vector<orderdata::OrderFile> files;  // the files with a mix, in the list's order
  bool compress = false;                    // one archive, where an archiver is plugged in
};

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
  // Set by the channel's finish when every file of the order arrived.
  bool delivered = false;

  // What the order history keeps, as the channel learns it: where the order
  // went, its number or network name, the summary as shown, and why it did
  // not go (the destination refused it, or the customer declined at one of
  // the Send's questions; an order whose files were taken out again).
  history::Way way = history::Way::kModem;
  std::string destination;
  std::optional<std::string> order_number;
  std::string summary;
  bool refused = false;
  bool declined = false;
  bool taken_back = false;
  // Told by the channel as soon as it learns the destination or the order
  // number, so that the history has them even if the program is killed.
  std::function<void()> learnt;
  // Told by the channel as soon as the whole order arrived (a modem order's
  // trailer was acknowledged), before it undoes the call: the history says
  // so even if the program is killed while the call ends.
  std::function<void()> completed;
  // The channel's files held unnamed until its finish (a directory's batch):
  // how many of the order's files arrived with it, set there.
  std::optional<size_t> arrived_at_finish;
};

// One way an order travels, driven by the pipeline through five steps.
class DeliveryChannel {
 public:
  virtual ~DeliveryChannel() = default;
  // Prepares the channel and writes the header records; false: nothing more
  // but FinishOrder.
  virtual bool BeginOrder() = 0;
  virtual void PrepareFile(const std::string& path, uint64_t size,
                           const orderdata::ProductMix& mix) = 0;
  // True when the target is ready and the header was delivered.
  virtual bool OpenChannel() = 0;
  // True when the file was delivered; false stops the delivery, unless
  // GoesOnAfterFailure says the next file may still go.
  virtual bool SendFile(const std::string& path, uint64_t size,
                        const orderdata::ProductMix& mix) = 0;
  virtual bool GoesOnAfterFailure() const { return false; }
  // False when a file SendFile delivered arrives only with FinishOrder
  // (which then sets the session's arrived_at_finish).
  virtual bool ArrivesWhenSent() const { return true; }
  // Ends the Send, whether it succeeded or an earlier step failed.
  virtual void FinishOrder() = 0;
};

}  // namespace dispatch
