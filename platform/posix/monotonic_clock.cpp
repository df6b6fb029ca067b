/*
 * Reads the steady clock as a millisecond count and the system time as local calendar fields.
 */
#include <time.h>

#include "platform/clock.h"

namespace platform {

uint32_t MonotonicClock::NowMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  uint64_t ms =
      static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  // Wraps to 0 after 2^32 ms, about 49.7 days; unsigned differences stay right across one wrap.
  return static_cast<uint32_t>(ms);
}

LocalDateTime NowLocal() {
  time_t now = ::time(nullptr);
  struct tm local {};
  if (::localtime_r(&now, &local) == nullptr) return {};
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

}  // namespace platform
