// The Mix Instructions and Order Instructions dialogs.
#pragma once

#include "order/order_context.h"
#include "platform/window.h"

namespace order {

intptr_t DPROCMIXINSTR(OrderContext& context, platform::Window& dialog,
                       const platform::Message& message);
// Returns 1 for the commands it handles and 0 for everything else, kInitDialog included.
intptr_t DPROCORDERINSTR(OrderContext& context, platform::Window& dialog,
                         const platform::Message& message);

// Neither function reports whether OK or Cancel ended the dialog.
void ShowMixDialog(OrderContext& context);
void ShowOrderDialog(OrderContext& context);

}  // namespace order
