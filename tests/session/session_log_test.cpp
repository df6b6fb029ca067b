/*
 * Checks the text that a transmission leaves behind: a bounded summary, a diagnostic record with
 * the credentials masked, and the final text that joins them. The fixture sets credentials and a
 * fixed clock and begins a log, so the tests can compare whole stamped lines byte for byte.
 * Messages go in by number, with arguments filled into the text for that number, and come out
 * through summary(), diagnostic() or FinalText(). One test follows the final text into its dialog
 * and the clipboard, and the last checks the minute arithmetic on dates.
 */
#include "session/session_log.h"
#include "shell/app/transmission_summary.h"

#include <gtest/gtest.h>

#include "resources/string_table.h"
#include "tests/support/scripted_windowing.h"

namespace session {
namespace {

// Members are constructed in the order they are declared, so the string table and the settings
// must stay above the messenger and the log that are built from them.
class SessionLogTest : public ::testing::Test {
 protected:
  SessionLogTest() {
    log_.SetCredentials("ZUK^M", "SECRET^M");
    // The clock is replaced before the log begins. Hour 13 shows the change to "1:05 PM", and the
    // second 9 shows the zero put before it.
    log_.now = [] { return platform::LocalDateTime{1991, 3, 5, 13, 5, 9}; };
    log_.BeginLog();
  }
  platform::StringTable strings_{resources::StringTableEntries()};
  testing_support::ScriptedWindowing ui_;
  shell::Messenger messenger_{strings_, ui_};
  shell::IntlSettings intl_;
  SessionLog log_{strings_, intl_};
};

// The size bounds the masked text, not the source: in the cut cases the result has at most size -
// 5 characters. With size 9 that is 4, so "abcdef" gives "abcd"; with size 10 the replacement word
// itself is cut to "PASSW". An escape is never split: "\xE9" would need four places after "ab"
// where two are left, so it is dropped whole. Control characters become a caret and a letter,
// other unprintable bytes a hexadecimal escape.
TEST_F(SessionLogTest, CredentialsAndControlCharactersAreMasked) {
  struct Case {
    std::string source;
    size_t size;
    std::string masked;
  };
  for (const Case& c :
       {Case{"SECRET\r", 128, "PASSWORD^M"}, Case{"ZUK^M", 128, "USERNAME^M"},
        Case{"caf\xe9\n", 128, "caf\\xE9^J"}, Case{"abcdef", 9, "abcd"}, Case{"ab\xe9", 9, "ab"},
        Case{"SECRET", 10, "PASSW"}, Case{"SECRETSECRET", 128, "PASSWORDPASSWORD"},
        Case{"a\x7f\x1f", 128, "a\\x7F^_"}}) {
    EXPECT_EQ(log_.MaskCredentials(c.source, c.size), c.masked) << c.source;
  }
  // The secret is masked within a longer line as well, and the carriage return is shown as ^M
  // before the record's own line end is added. Message 4521 gives the "<<" of received text, 4520
  // the ">>" of sent text.
  log_.AddDiagnosticLine(4521, "Password: SECRET\r");
  EXPECT_EQ(log_.diagnostic(), "3/5/91   1:05:09 PM << Password: PASSWORD^M\r\n");
}

// A credential is set with its line end written as ^M, but it must be found with a real carriage
// return, with the caret form, or with no line end at all. The first case guards the order of
// matching: the password ZUK2024 begins with the user name ZUK, and masking the name first would
// leave "USERNAME2024" in the log.
TEST_F(SessionLogTest, CredentialsAreMaskedHoweverTheSiteWroteThem) {
  struct Case {
    const char* user;
    const char* password;
    std::string logged;  // what the line would show unmasked
    std::string masked;
  };
  for (const Case& c : {
           Case{"ZUK^M", "ZUK2024^M", "Password: ZUK2024\r\n", "Password: PASSWORD^M^J"},
           Case{"ZUK^M", "ZUK2024^M", "Username: ZUK\r\n", "Username: USERNAME^M^J"},
           Case{"ZUK^M", "SECRET", "SECRET\r", "PASSWORD^M"},
           Case{"ZUK^M", "AB", ">AB<", ">PASSWORD<"},
           Case{"ZUK^M", "PA^JSS^M", "PA\nSS\r", "PASSWORD^M"},
           Case{"ZUK^M", "PA^JSS^M", "sent PA^JSS^M", "sent PASSWORD^M"},
           Case{"ZUK", "x^M", "ZUK", "USERNAME"},
           // The line end written in lower case ends the password all the same.
           Case{"ZUK^M", "SECRET^m", "Password: SECRET\r\n", "Password: PASSWORD^M^J"},
           Case{"ZUK^M", "SECRET^m", "SECRET", "PASSWORD"},
           Case{"ZUK^M", "SECRET^m", "sent SECRET^m", "sent PASSWORD^m"},
       }) {
    log_.SetCredentials(c.user, c.password);
    EXPECT_EQ(log_.MaskCredentials(c.logged, 128), c.masked) << c.user << " " << c.password;
  }
}

// Neither read holds the whole password, so masking each read by itself would let both halves
// through. The text has to be gathered into its line first. The "$ " after the line end is an
// unfinished line, which is why FlushReceived comes before the comparison.
TEST_F(SessionLogTest, ASecretSplitOverTwoReadsIsMaskedInItsLine) {
  log_.AddReceivedText(4521, "Password: SEC");
  log_.AddReceivedText(4521, "RET\r\n$ ");
  log_.FlushReceived();
  EXPECT_EQ(log_.diagnostic(),
            "3/5/91   1:05:09 PM << Password: PASSWORD^M^J\r\n"
            "3/5/91   1:05:09 PM << $ \r\n");
}

// A line that does not fit leaves the summary unchanged, and a later, shorter one may still go in.
// After five lines of 224 bytes, 1120 are used; the short line takes 26 and the numbered one 16,
// which makes 1162.
TEST_F(SessionLogTest, LinesThatDoNotFitAreDroppedWhole) {
  std::string long_name(200, 'n');
  int added = 0;
  for (int i = 0; i < 10; ++i) {
    size_t before = log_.summary().size();
    log_.AddSummaryLine(4370, "t", long_name);
    if (log_.summary().size() > before) ++added;
  }
  // Each line takes 1 + 1 + 202 + 18 + 2 = 224 bytes; five fit in 1226.
  EXPECT_EQ(added, 5);
  EXPECT_EQ(log_.summary().size(), 5 * 224u);
  log_.AddSummaryLine(4450, "2");  // a short line still fits
  EXPECT_EQ(log_.summary().substr(5 * 224), "        2 files not sent\r\n");
  // A number that has no text in the string table still leaves a trace, as "Message #" and the
  // number.
  log_.AddSummaryLine(12345);
  EXPECT_EQ(log_.summary().substr(5 * 224 + 26), "Message #12345\r\n");
  log_.AddSummaryLine(4450, std::string(60, '9'));  // 85 bytes do not fit into the 65 left
  EXPECT_EQ(log_.summary().size(), 5 * 224u + 26 + 16);
}

// The two cases lie on either side of the limit. With 1201 digits the line takes 23 + 1201 + 2 =
// 1226 bytes, and the terminator fills the area exactly; one more digit and nothing of the line is
// kept.
TEST_F(SessionLogTest, ALineNeedsRoomForItsLineEndAndTheTerminator) {
  // 4450 makes a line of 23 characters and its argument; the area holds 1227
  // bytes, the terminator included.
  struct Case {
    size_t argument;
    bool kept;
  };
  for (const Case& c : {Case{1202, false}, Case{1201, true}}) {
    // A new log for each case keeps the result independent of the order of the cases.
    log_.BeginLog();
    log_.AddSummaryLine(4450, std::string(c.argument, '9'));
    EXPECT_EQ(log_.summary().size(), c.kept ? 23 + c.argument + 2 : 0u) << c.argument;
  }
}

// The summary and the heading share one area, while the diagnostic record is added after it at
// full length. The line takes 23 + 1195 + 2 = 1220 bytes, so 6 of the 1226 usable bytes remain:
// two line ends and the first two asterisks of the heading.
TEST_F(SessionLogTest, ANearlyFullSummaryCutsTheHeadingToTheArea) {
  log_.AddSummaryLine(4450, std::string(1195, '9'));  // 1220 bytes
  ASSERT_EQ(log_.summary().size(), 1220u);
  log_.AddDiagnosticLine(4520, "ATZ\r");
  log_.DiagnosticWanted = true;
  std::string text = log_.FinalText();
  ASSERT_GT(text.size(), log_.diagnostic().size());
  std::string summary_and_heading = text.substr(0, text.size() - log_.diagnostic().size());
  EXPECT_EQ(summary_and_heading.size(), SessionLog::kSummaryCapacity - 1);
  EXPECT_EQ(summary_and_heading.substr(0, 1220), log_.summary());
  EXPECT_EQ(summary_and_heading.substr(1220), "\r\n\r\n**");
}

TEST_F(SessionLogTest, TheDiagnosticRecordFollowsOnlyWhenWanted) {
  log_.AddSummaryLine(4470, log_.NowText(0));
  log_.AddDiagnosticLine(4520, "ATDT5551234\r");
  EXPECT_EQ(log_.FinalText(), "3/5/91   1:05 PM\tThe server is not responding\r\n");
  log_.DiagnosticWanted = true;
  EXPECT_EQ(log_.FinalText(),
            "3/5/91   1:05 PM\tThe server is not responding\r\n"
            "\r\n\r\n** DIAGNOSTIC INFORMATION **\r\n\r\n"
            "3/5/91   1:05:09 PM >> ATDT5551234^M\r\n");
  // Either flag is enough to bring the record into the final text, so this clears the first before
  // it tries the second.
  log_.DiagnosticWanted = false;
  log_.SaveLogEnabled = true;
  EXPECT_NE(log_.FinalText().find("DIAGNOSTIC"), std::string::npos);
}

TEST_F(SessionLogTest, SummaryDialogShowsTheTextAndCopiesIt) {
  log_.AddSummaryLine(4430, "2", "12345");
  shell::Desktop desktop{ui_};
  // The script must be in place before ShowTransmissionSummary runs the dialog below. It also has
  // to end the dialog itself: button 922 copies the text and leaves the dialog open, and Escape
  // closes it.
  ui_.OnDialog("DLG_TRANSSUM", [](platform::HeadlessWindow& dialog) {
    EXPECT_EQ(dialog.GetText(920, 80), "Syracuse");
    EXPECT_EQ(dialog.GetText(921, 2000),
              "        2 files sent successfully as order number 12345\r\n");
    EXPECT_EQ(dialog.TabStops(921), std::vector<int>{64});
    dialog.Focus(921);  // the text never takes the focus
    EXPECT_EQ(dialog.FocusedControl(), 1);
    dialog.Press(922);
    EXPECT_FALSE(dialog.ended());
    dialog.PressKey(platform::kKeyEscape);
    EXPECT_TRUE(dialog.ended());
  });
  shell::ShowTransmissionSummary(desktop, messenger_, "Syracuse", log_.FinalText());
  EXPECT_EQ(ui_.clipboard(), "        2 files sent successfully as order number 12345\r\n");
}

// The cases carry minutes over the end of a day, month and year. Both century years are there
// because 2000 has a February 29 and 1900 has none. The last case adds 525600 minutes, exactly one
// common year.
TEST(NowTextTest, AddMinutesByTheRealCalendar) {
  struct Case {
    platform::LocalDateTime when;
    int minutes;
    platform::LocalDateTime expected;
  };
  for (const Case& c : {Case{{1991, 4, 30, 23, 15}, 90, {1991, 5, 1, 0, 45}},
                        Case{{1991, 12, 31, 23, 15}, 90, {1992, 1, 1, 0, 45}},
                        Case{{2028, 2, 28, 23, 15}, 90, {2028, 2, 29, 0, 45}},
                        Case{{2027, 2, 28, 23, 15}, 90, {2027, 3, 1, 0, 45}},
                        Case{{2000, 2, 28, 12, 0}, 24 * 60, {2000, 2, 29, 12, 0}},
                        Case{{1900, 2, 28, 12, 0}, 24 * 60, {1900, 3, 1, 12, 0}},
                        Case{{1991, 1, 1, 0, 0}, 60 * 24 * 365, {1992, 1, 1, 0, 0}}}) {
    platform::LocalDateTime got = session::AddMinutes(c.when, c.minutes);
    EXPECT_EQ(std::tie(got.year, got.month, got.day, got.hour, got.minute),
              std::tie(c.expected.year, c.expected.month, c.expected.day, c.expected.hour,
                       c.expected.minute))
        << c.when.year << "-" << c.when.month << "-" << c.when.day << " +" << c.minutes;
  }
}

}  // namespace
}  // namespace session
