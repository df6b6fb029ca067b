/*
 * Fills the context's compression and modem hooks with lambdas that hold references, so context,
 * driver and clock must outlive the Sends that use them.
 */
#include "dispatch/deliveries.h"

#include "dispatch/compression.h"
#include "dispatch/modem_delivery.h"

namespace dispatch {

void PlugInDeliveries(DispatchContext& context, platform::CommDriver& driver,
                      platform::Clock& clock) {
  context.compression = [&context](SendSession& session) {
    return RunCompression(context, session);
  };
  context.modem_channel = [&context, &driver, &clock](SendSession& session) {
    return std::make_unique<ModemDelivery>(context, session, driver, clock);
  };
}

}  // namespace dispatch
