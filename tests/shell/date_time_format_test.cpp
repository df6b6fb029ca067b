/*
 * Checks how dates and times are turned into text from the regional settings, and what those
 * settings are in the plain locale. The formatting functions get their pattern or settings as
 * arguments, so those cases do not depend on the machine's locale; the last test does.
 */
#include "base/date_time_format.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

// A run of one letter sets the width: one "M" or "d" gives no leading zero, and two to four give
// two digits, never a name. "y" and "yy" give two digits of the year, longer runs four, so 991
// becomes 0991. Other characters are copied, multi-byte ones included.
TEST(FormatShortDateTest, Patterns) {
  struct Case {
    const char* pattern;
    int month, day, year;
    const char* expected;
  };
  for (const Case& c :
       {Case{"dd.MM.yyyy", 3, 5, 1991, "05.03.1991"}, Case{"M/d/yy", 3, 5, 1991, "3/5/91"},
        Case{"M/d/yy", 12, 31, 2005, "12/31/05"}, Case{"MMM-ddd-yyy", 3, 5, 1991, "03-05-1991"},
        Case{"MMMMM", 3, 5, 1991, "033"},  // a fifth letter starts a new run
        Case{"y", 1, 1, 2000, "00"}, Case{"yyyy年", 1, 1, 991, "0991年"},
        Case{"d. M.", 7, 9, 1991, "9. 7."}}) {
    EXPECT_EQ(FormatShortDate(c.pattern, c.month, c.day, c.year), c.expected) << c.pattern;
  }
}

// A second of -1 leaves the seconds out. Without leading_zero a one-digit hour is padded with a
// blank, so the width stays the same. The blank before the AM or PM text is written even when that
// text is empty, hence "13.05.09 ".
TEST(FormatTimeTest, TwelveAndTwentyFourHourClocks) {
  IntlSettings twelve;
  IntlSettings twelve_zero;
  twelve_zero.leading_zero = 1;
  IntlSettings twenty_four;
  twenty_four.time_mode = 1;
  twenty_four.leading_zero = 1;
  twenty_four.am = twenty_four.pm = "";
  twenty_four.separator = ".";
  struct Case {
    const IntlSettings* intl;
    int hour, minute, second;
    const char* expected;
  };
  for (const Case& c :
       {Case{&twelve, 13, 5, -1, " 1:05 PM"}, Case{&twelve, 0, 0, 0, "12:00:00 AM"},
        Case{&twelve, 12, 30, -1, "12:30 PM"}, Case{&twelve, 11, 59, 7, "11:59:07 AM"},
        Case{&twelve_zero, 9, 5, -1, "09:05 AM"}, Case{&twenty_four, 13, 5, 9, "13.05.09 "},
        Case{&twenty_four, 0, 1, -1, "00.01 "}}) {
    EXPECT_EQ(FormatTime(*c.intl, c.hour, c.minute, c.second), c.expected)
        << c.hour << ":" << c.minute;
  }
}

TEST(IntlSettingsTest, PlainLocaleGivesTheDefaults) {
  // The tests run under LC_ALL=C.
  IntlSettings intl = ReadIntlSettings();
  EXPECT_EQ(intl.short_date, "M/d/yy");
  EXPECT_EQ(intl.time_mode, 0);
  EXPECT_EQ(intl.leading_zero, 0);
  EXPECT_EQ(intl.am, "AM");
  EXPECT_EQ(intl.pm, "PM");
  EXPECT_EQ(intl.separator, ":");
}

}  // namespace
}  // namespace shell
