// The Billing Information dialog and its checks.
#pragma once

#include "order/order_context.h"
#include "platform/window.h"

namespace order {

intptr_t DPROCBILLINFO(OrderContext& context, platform::Window& dialog,
                       const platform::Message& message);

// 1 when confirmed, 0 when cancelled.
int ShowBillingDialog(OrderContext& context);

}  // namespace order
