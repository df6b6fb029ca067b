/*
 * Answers a key from the date and time formats of the user's locale. The formats are read from the
 * C library once, at the first request, so later changes of the environment have no effect; a
 * plain C locale or one that cannot be loaded gives no value.
 */
#include <langinfo.h>
#include <locale.h>

#include "platform/file_system.h"
#include "platform/locale_intl.h"

namespace platform {
namespace {

// The LC_TIME locale name as the environment selects it.
std::string TimeLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
    // An empty variable counts as unset: with LC_ALL empty and LC_TIME=de_DE.UTF-8 the second
    // decides.
    auto value = EnvironmentValue(variable);
    if (value && !value->empty()) return *value;
  }
  return "C";
}

bool IsPlainLocale(const std::string& name) {
  return name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

std::optional<LocaleTimeFormats> UserTimeFormats() {
  if (IsPlainLocale(TimeLocaleName())) return std::nullopt;
  locale_t locale = ::newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return std::nullopt;
  LocaleTimeFormats formats{::nl_langinfo_l(D_FMT, locale), ::nl_langinfo_l(T_FMT, locale),
                            ::nl_langinfo_l(AM_STR, locale), ::nl_langinfo_l(PM_STR, locale)};
  ::freelocale(locale);
  return formats;
}

}  // namespace

std::optional<std::string> LocaleIntlValue(std::string_view key) {
  static const std::optional<LocaleTimeFormats> formats = UserTimeFormats();
  if (!formats) return std::nullopt;
  return IntlValueFromFormats(*formats, key);
}

}  // namespace platform
