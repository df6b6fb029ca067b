#include "base/date_time_format.h"

#include <cstdio>
#include <cstdlib>

#include "platform/locale_intl.h"
#include "base/text_helpers.h"

namespace shell {
namespace {

std::string Number(const char* format, int value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, format, value);
  return digits;
}

std::string IntlText(std::string_view key, std::string_view def, size_t capacity) {
  return CutToCapacity(platform::LocaleIntlValue(key).value_or(std::string(def)), capacity);
}

int IntlInt(std::string_view key, int def) {
  auto value = platform::LocaleIntlValue(key);
  return value ? std::atoi(value->c_str()) : def;
}

}  // namespace

IntlSettings ReadIntlSettings() {
  IntlSettings intl;
  intl.short_date = IntlText("sShortDate", "M/d/yy", 39);
  intl.time_mode = IntlInt("iTime", 0);
  intl.leading_zero = IntlInt("iTLZero", 0);
  // The clock words default to AM and PM on the 12-hour clock only.
  intl.am = IntlText("s1159", intl.time_mode == 0 ? "AM" : "", 9);
  intl.pm = IntlText("s2359", intl.time_mode == 0 ? "PM" : "", 9);
  intl.separator = IntlText("sTime", ":", 9);
  return intl;
}

std::string FormatShortDate(std::string_view pattern, int month, int day, int year) {
  std::string result;
  for (size_t i = 0; i < pattern.size();) {
    char c = pattern[i];
    if (c != 'M' && c != 'd' && c != 'y') {
      result += c;
      ++i;
      continue;
    }
    size_t run = 0;
    while (run < 4 && i + run < pattern.size() && pattern[i + run] == c) ++run;
    i += run;
    if (c == 'y') {
      result += run <= 2 ? Number("%02d", year % 100) : Number("%04d", year);
    } else {
      result += Number(run == 1 ? "%d" : "%02d", c == 'M' ? month : day);
    }
  }
  return result;
}

std::string FormatTime(const IntlSettings& intl, int hour, int minute, int second) {
  int shown_hour = hour;
  if (intl.time_mode != 1) {
    if (shown_hour > 12) shown_hour -= 12;
    if (shown_hour == 0) shown_hour = 12;
  }
  std::string result = Number(intl.leading_zero != 0 ? "%02d" : "%2d", shown_hour);
  result += intl.separator + Number("%02d", minute);
  if (second >= 0) result += intl.separator + Number("%02d", second);
  result += ' ';
  result += hour < 12 ? intl.am : intl.pm;
  return result;
}

}  // namespace shell
