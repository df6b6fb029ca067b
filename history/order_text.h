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

// "2026-12-20 21:30": the start as a list shows it (in local time).
std::string StartedShort(const OrderRecord& order);
// A kept UTC time in local time: "2027-01-03 08:43:34" for reading, or ISO
// 8601 with the zone's offset ("2027-01-03T08:43:34-05:00") for programs;
// a text that is no such time as it is.
std::string LocalTimeText(const std::string& utc);
std::string LocalIsoTime(const std::string& utc);

}  // namespace history
