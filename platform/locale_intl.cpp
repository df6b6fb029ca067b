/*
 * Derives [intl] values from strftime patterns. The date pattern is translated piece by piece into
 * day, month and year letters, while the time pattern is searched for the first conversion that
 * shows the hour, which settles clock, leading zero and separator together. A pattern that cannot
 * be expressed gives nullopt rather than a guess.
 */
#include "platform/locale_intl.h"

namespace platform {
namespace {

// The sShortDate form of a strftime date pattern, or nullopt when the pattern
// uses something the short-date notation cannot express (month names, ...).
std::optional<std::string> ShortDatePattern(std::string_view format) {
  std::string pattern;
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c != '%') {
      if (c == 'M' || c == 'd' || c == 'y') return std::nullopt;  // would read as a field
      pattern += c;
      continue;
    }
    if (++i == format.size()) return std::nullopt;
    switch (format[i]) {
      case 'd':
        pattern += "dd";
        break;
      case 'e':
        pattern += "d";
        break;
      case 'm':
        pattern += "MM";
        break;
      case 'y':
        pattern += "yy";
        break;
      case 'Y':
        pattern += "yyyy";
        break;
      case 'D':
        pattern += "MM/dd/yy";
        break;
      case 'F':
        pattern += "yyyy-MM-dd";
        break;
      default:
        return std::nullopt;
    }
  }
  // An empty pattern counts as no answer. "%d.%m.%Y" arrives here as "dd.MM.yyyy".
  return pattern.empty() ? std::nullopt : std::optional(pattern);
}

struct ClockStyle {
  bool twenty_four_hours;
  bool leading_zero;
  std::string separator;
};

std::optional<ClockStyle> TimeStyle(std::string_view format) {
  for (size_t i = 0; i + 1 < format.size(); ++i) {
    if (format[i] != '%') continue;
    char conversion = format[i + 1];
    switch (conversion) {
      case 'T':
      case 'R':
        return ClockStyle{true, true, ":"};
      case 'r':
        return ClockStyle{false, true, ":"};
      case 'H':
      case 'k':
      case 'I':
      case 'l': {
        // The separator is the literal text between the hour and the next "%": ":" for "%H:%M:%S".
        // When no "%" follows, substr cuts the oversized count at the end of the pattern.
        size_t literal_end = format.find('%', i + 2);
        std::string separator(format.substr(i + 2, literal_end - (i + 2)));
        if (separator.empty()) return std::nullopt;
        return ClockStyle{conversion == 'H' || conversion == 'k',
                          conversion == 'H' || conversion == 'I', separator};
      }
      default:
        // Steps over the conversion's letter, so that the second "%" of "%%" does not begin a
        // conversion.
        ++i;
        break;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> IntlValueFromFormats(const LocaleTimeFormats& formats,
                                                std::string_view key) {
  if (key == "sShortDate") return ShortDatePattern(formats.date_format);
  auto style = TimeStyle(formats.time_format);
  if (!style) return std::nullopt;
  if (key == "iTime") return style->twenty_four_hours ? "1" : "0";
  if (key == "iTLZero") return style->leading_zero ? "1" : "0";
  if (key == "sTime") return style->separator;
  // The AM and PM words have a meaning only on a twelve-hour clock.
  if (style->twenty_four_hours) return std::nullopt;
  if (key == "s1159") return formats.am;
  if (key == "s2359") return formats.pm;
  return std::nullopt;
}

}  // namespace platform
