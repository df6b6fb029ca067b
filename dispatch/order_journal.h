// What the order history keeps of a Send, taken from the Send's records.
#pragma once

#include "dispatch/pipeline.h"
#include "history/order_history.h"

namespace dispatch {

// The order as it begins: its way as far as it is known, the instructions,
// the billing's kind and each file with its SHA-256 and mix.
history::OrderRecord OrderRecordAtStart(const DispatchContext& context, const SendSession& session);

// How the Send ended.
history::Outcome OutcomeOf(const SendSession& session);

}  // namespace dispatch
