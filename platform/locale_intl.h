// The date and time conventions of the user's locale, offered under the key
// names of the Windows [intl] section (sShortDate, iTime, iTLZero, s1159,
// s2359, sTime). A key the locale does not settle, and every key under the C
// and POSIX locales, is absent, so the reader's defaults apply.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

std::optional<std::string> LocaleIntlValue(std::string_view key);

// The mapping itself, from strftime patterns and the AM/PM words; kept apart
// from the locale so that it can be checked for any locale's patterns.
struct LocaleTimeFormats {
  std::string date_format;  // strftime pattern of the short date (D_FMT)
  std::string time_format;  // strftime pattern of the time (T_FMT)
  std::string am;
  std::string pm;
};
std::optional<std::string> IntlValueFromFormats(const LocaleTimeFormats& formats,
                                                std::string_view key);

}  // namespace platform
