#include "orderdata/order_values.h"

#include <cstdint>

namespace orderdata {

uint32_t EstimateMinutes(uint64_t size, uint32_t speed) {
  // A speed of 0 would divide by zero.
  if (speed == 0) speed = kSlowestLineSpeed;
  uint64_t seconds = size * 16 / speed;
  uint64_t minutes = seconds / 60 + (seconds % 60 != 0 ? 1 : 0);
  if (minutes == 0) minutes = 1;
  return minutes > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(minutes);
}

}  // namespace orderdata
