#include "base/order_names.h"

#include <cstdio>

namespace shell {

std::string OrderHeaderName(std::string_view stem) { return std::string(stem) + ".HDR"; }

std::string OrderSlideName(std::string_view stem, unsigned position) {
  char number[8];
  std::snprintf(number, sizeof number, "%03u", position % 1000);
  return std::string(stem) + number + ".SLI";
}

std::string OrderTrailerName(std::string_view stem) { return std::string(stem) + ".END"; }

}  // namespace shell
