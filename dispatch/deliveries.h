// The parts a running program plugs into its Sends: tozukzip's compression
// and the modem's call over the given driver and clock.
#pragma once

#include "dispatch/pipeline.h"
#include "platform/clock.h"
#include "platform/comm_driver.h"

namespace dispatch {

void PlugInDeliveries(DispatchContext& context, platform::CommDriver& driver,
                      platform::Clock& clock);

}  // namespace dispatch
