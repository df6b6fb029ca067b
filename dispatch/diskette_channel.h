// Delivery to a diskette, a local directory or a network directory that the
// bureau collects from, named by the customer at each Send.
#pragma once

#include <string>

#include "dispatch/pipeline.h"
#include "platform/file_system.h"

namespace dispatch {

class DisketteChannel final : public DeliveryChannel {
 public:
  DisketteChannel(DispatchContext& context, SendSession& session)
      : context_(context), session_(session) {}

  StepStatus BeginOrder() override;
  void PrepareFile(const std::string& path, uint64_t size,
                   const orderdata::ProductMix& mix) override;
  StepStatus OpenChannel(ChannelEvents& events) override;
  FileResult SendFile(const std::string& path, uint64_t size,
                      const orderdata::ProductMix& mix) override;
  ChannelReport FinishOrder(ChannelEvents& events) override;

  // Copies one file into the directory under name: the target is complete
  // or absent.
  bool CopyToDelivery(const std::string& directory, const std::string& name,
                      const std::string& source_path);

  const std::string& delivery_directory() const { return delivery_directory_; }
  bool network_target() const { return network_target_; }

 private:
  OrderFileNames Names() const;
  // The header, the slide files so far and (after a refusal) nothing else
  // of this order are taken out of the directory again.
  void RemoveOrderFiles();
  StepStatus Refuse(const std::string& name);
  // The directory checked, stored as DiskPath when it changed, and taken;
  // the refusal to show where it cannot be.
  std::optional<frontend::Notice> TakeDeliveryDirectory(std::string text);
  void Tell(unsigned text_id, std::vector<std::string> args, bool over_main_window = true);
  // Tells the order's end (once), before the message that ends it shows.
  void TellEnded();
  // A local directory must not mix this order with an earlier one: why
  // the order stops when the earlier order stays (the customer's choice,
  // nobody to ask, or a removal that failed).
  StepStatus ClearEarlierOrder();
  // Takes the directory for this order; why not (told) when another sender
  // holds it or the lock cannot be made.
  StepStatus LockDirectory();

  DispatchContext& context_;
  SendSession& session_;
  std::string delivery_directory_;
  bool network_target_ = false;
  bool copy_aborted_ = false;
  bool end_told_ = false;
  ChannelReport report_;  // filled in as the channel learns it
  // The copies so far, named together once the order is complete.
  // Let go after the copies not committed are dropped.
  std::unique_ptr<platform::DirectoryLock> directory_lock_;
  platform::StagedBatch copies_;
};

// The way of an order into the directory, by the drive it lies on (local
// where none is known yet).
history::Way DirectoryWay(const std::string& directory);

// Normalises the typed directory in place and checks it: it must take a new
// file, and a removable medium must be blank. network_target tells whether
// it lies on a network file system. The refusal to show, where it fails.
std::optional<frontend::Notice> CheckDeliveryDirectory(std::string& text, bool& network_target);

}  // namespace dispatch
