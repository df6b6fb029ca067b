// The millisecond clock of the line's waits: monotonic, wrapping at 2^32 as
// the original platform's tick count did.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint32_t NowMs() = 0;
};

class MonotonicClock final : public Clock {
 public:
  uint32_t NowMs() override;
};

// Time that moves only when a test moves it.
class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(uint32_t start = 0) : now_(start) {}
  uint32_t NowMs() override { return now_; }
  void Advance(uint32_t ms) { now_ += ms; }

 private:
  uint32_t now_;
};

// The calendar date and time of day in local time.
struct LocalDateTime {
  int year = 1980, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
};
LocalDateTime NowLocal();

// A UTC time as records keep it ("2027-01-03T13:43:34Z") in local time,
// with the zone's offset east of UTC then; nullopt for a text that is no
// such time.
struct LocalTime {
  LocalDateTime when;
  long offset_seconds = 0;
};
std::optional<LocalTime> LocalTimeOfUtc(std::string_view iso);
// The same time in seconds since 1970; nullopt for a text that is no such
// time.
std::optional<int64_t> SecondsOfUtc(std::string_view iso);

}  // namespace platform
