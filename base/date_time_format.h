// Dates and times in the customer's conventions.
#pragma once

#include <string>
#include <string_view>

namespace shell {

// The date and time conventions under their [intl] names.
struct IntlSettings {
  std::string short_date = "M/d/yy";  // sShortDate, up to 39 characters
  int time_mode = 0;                  // iTime: 1 = 24-hour clock
  int leading_zero = 0;               // iTLZero: non-zero = leading zero on hours
  std::string am = "AM";              // s1159, up to 9 characters
  std::string pm = "PM";              // s2359, up to 9 characters
  std::string separator = ":";        // sTime, up to 9 characters
};

// Reads the conventions from the user's locale; the defaults above stand for
// everything the locale does not settle (all of it under C and POSIX).
IntlSettings ReadIntlSettings();

// Runs of M and d (1 letter: no leading zero; 2 to 4: two digits) and of y
// (1 or 2: two digits; 3 or 4: four); at most 4 letters to a run.
std::string FormatShortDate(std::string_view pattern, int month, int day, int year);

// hour 0-23; second < 0 leaves the seconds out.
std::string FormatTime(const IntlSettings& intl, int hour, int minute, int second);

}  // namespace shell
