// The names an order's files carry where it is delivered: the header
// STEM.HDR, the slide files STEM001.SLI to STEM999.SLI (the thousandth is
// STEM000.SLI again), the modem order's trailer STEM.END.
#pragma once

#include <string>
#include <string_view>

namespace shell {

std::string OrderHeaderName(std::string_view stem);
// position counts from 1.
std::string OrderSlideName(std::string_view stem, unsigned position);
std::string OrderTrailerName(std::string_view stem);

}  // namespace shell
