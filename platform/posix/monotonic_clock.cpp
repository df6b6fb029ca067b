/*
 * Reads the system clocks and turns ISO timestamps into seconds or local calendar fields.
 * LocalTimeOfUtc relies on SecondsOfUtc for all its parsing, so both accept the same text and give
 * nullopt for the same bad input.
 */
#include <time.h>

#include <cstdio>
#include <string>

#include "platform/clock.h"

namespace platform {

uint32_t MonotonicClock::NowMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  // Summed in 64 bits, then cut to 32, so the count wraps to 0 after about 49.7 days. 5 s and
  // 250000000 ns give 5250.
  uint64_t ms =
      static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);
}

LocalDateTime NowLocal() {
  time_t now = ::time(nullptr);
  struct tm local {};
  if (::localtime_r(&now, &local) == nullptr) return {};
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::optional<int64_t> SecondsOfUtc(std::string_view iso) {
  struct tm utc {};
  char zone = 0;
  int consumed = 0;
  std::string text(iso);
  // %n is not counted among the 7 conversions; comparing it with the length rejects text after the
  // Z.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c%n", &utc.tm_year, &utc.tm_mon,
                  &utc.tm_mday, &utc.tm_hour, &utc.tm_min, &utc.tm_sec, &zone, &consumed) != 7 ||
      zone != 'Z' || static_cast<size_t>(consumed) != text.size())
    return std::nullopt;
  utc.tm_year -= 1900;
  utc.tm_mon -= 1;
  time_t when = ::timegm(&utc);
  if (when == static_cast<time_t>(-1)) return std::nullopt;
  return static_cast<int64_t>(when);
}

std::optional<LocalTime> LocalTimeOfUtc(std::string_view iso) {
  std::optional<int64_t> seconds = SecondsOfUtc(iso);
  if (!seconds) return std::nullopt;
  time_t when = static_cast<time_t>(*seconds);
  struct tm local {};
  if (::localtime_r(&when, &local) == nullptr) return std::nullopt;
  // tm_gmtoff is in seconds east of UTC.
  return LocalTime{{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                    local.tm_min, local.tm_sec},
                   local.tm_gmtoff};
}

}  // namespace platform
