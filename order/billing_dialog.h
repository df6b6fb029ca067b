// The Billing Information dialog and its checks.
#pragma once

#include "order/order_context.h"
#include "platform/window.h"

namespace order {

intptr_t DPROCBILLINFO(OrderContext& context, platform::Window& dialog,
                       const platform::Message& message);

// 1 when confirmed, 0 when cancelled.
int ShowBillingDialog(OrderContext& context);

// One field by itself, by its control, as OK checks it (the checks across
// fields and of the card stay at OK): the field's limit in characters, and
// the message that refuses the trimmed text, 0 when it passes.
size_t BillingFieldLimit(int control);
unsigned BillingFieldRefusal(int control, std::string_view text, int minimum_phone_digits);

// The card number test: digits (blanks and hyphens passed over), the leading
// digit, one of two lengths and the Luhn check digit.
bool IsValidCardNumber(std::string_view number, char leading_digit, size_t length_a,
                       size_t length_b);

}  // namespace order
