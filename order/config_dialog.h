// The Configuration Setup dialog: the customer's three ID characters and the
// order sequence that names network deliveries.
#pragma once

#include "order/order_context.h"
#include "platform/window.h"

namespace order {

intptr_t DPROCCONFIG(OrderContext& context, platform::Window& dialog,
                     const platform::Message& message);
void ShowConfigDialog(OrderContext& context);

// AA, AB, ..., AZ, BA, ..., ZZ, then AA again.
void AdvanceSequence(std::string& sequence);

}  // namespace order
