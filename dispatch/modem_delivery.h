// The Send's channel for delivery by modem: the order header and the file
// list of the Send, carried by one call of the modem channel.
#pragma once

#include <string>

#include "dispatch/pipeline.h"
#include "platform/clock.h"
#include "platform/comm_driver.h"
#include "session/modem_channel.h"

namespace dispatch {

class ModemDelivery final : public DeliveryChannel {
 public:
  ModemDelivery(DispatchContext& context, SendSession& session, platform::CommDriver& driver,
                platform::Clock& clock);

  StepStatus BeginOrder() override;
  void PrepareFile(const std::string& path, uint64_t size,
                   const orderdata::ProductMix& mix) override;
  StepStatus OpenChannel(ChannelEvents& events) override;
  FileResult SendFile(const std::string& path, uint64_t size,
                      const orderdata::ProductMix& mix) override;
  ChannelReport FinishOrder(ChannelEvents& events) override;

 private:
  DispatchContext& context_;
  SendSession& session_;
  session::ModemChannel call_;
  std::string destination_;            // "Name (number)", as the history keeps it
  std::optional<std::string> number_;  // the host's, once it gave one
};

}  // namespace dispatch
