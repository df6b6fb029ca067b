// An order of the history as text: one row of a list, its whole details.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "history/order_history.h"

namespace history {

// "slides=1,prints=2": the counts that are not 0; "no mix" for none.
std::string MixText(const std::array<uint16_t, kMixCounts>& mix);

// The order, its instructions, its files with their mixes and its summary,
// a line each (lines end in "\n").
std::string OrderDetailsText(const OrderRecord& order);

// "2026-12-20 21:30": the start as a list shows it (in UTC).
std::string StartedShort(const OrderRecord& order);

}  // namespace history
