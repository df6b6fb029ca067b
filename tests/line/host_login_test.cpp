#include "line/host_login.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <optional>
#include <vector>

#include "tests/support/line_fixture.h"

namespace line {
namespace {

// A host that answers each command line (up to its CR) as the service's
// host does, unless the test queued other answers for that command.
class HostLoginTest : public testing_support::LineFixture {
 protected:
  HostLoginTest() {
    settings_.user_name = "ZUK^M";
    settings_.password = "SECRET^M";
    settings_.direct_account = true;
    settings_.account_number = "1234567";
    AnswerLines([this](const std::string& command) { return Reply(command); });
  }
  std::string Reply(const std::string& command) {
    auto& queued = overrides_[command];
    if (!queued.empty()) {
      std::string reply = queued.front();
      queued.pop_front();
      return reply;
    }
    if (command.empty()) return "\r\nUsername: ";
    if (command == "ZUK") return "\r\nPassword: ";
    if (command == "SECRET") return "\r\n$ ";
    if (command == "GTACC") return "\r\nACCOUNT: ";
    if (command == "1234567" || command == "CREDITC") return "\r\n$ ";
    if (command == "GTORD") {
      order_asked_ = true;
      return "\r\n$ ";
    }
    if (command == "STAT") {
      bool order = order_asked_;
      order_asked_ = false;
      return order ? "\nORD:X1234*\r\n$ " : "\r\nACCTOK\r\n$ ";
    }
    if (command == "GTKER" || command == "SET FILE TYPE BINARY") return "\r\n> ";
    if (command == "EXIT") return "\r\n$ ";
    return "";
  }
  int Sent(const std::string& command) const {
    return static_cast<int>(std::count(lines_answered_.begin(), lines_answered_.end(), command));
  }

  ModemScript modem_{line_, log_, status_, abort_};
  HostLogin login_{modem_, log_, status_};
  LoginSettings settings_;
  std::map<std::string, std::deque<std::string>> overrides_;
  bool order_asked_ = false;
};

TEST_F(HostLoginTest, TheTwelveStepsEndWithTheServerRunning) {
  LoginResult result = login_.LogIn(settings_);
  EXPECT_TRUE(result.server_started);
  EXPECT_EQ(result.order_number, "X1234");
  EXPECT_TRUE(result.logged_in);
  EXPECT_EQ(Sent("1234567"), 1);
  AnswerWrittenLines([this](const std::string& command) { return Reply(command); });
  EXPECT_EQ(lines_answered_.back(), "SERVER");
  EXPECT_EQ(progress_.status_text_id, 3960u);
  // The record never shows the login in the clear.
  EXPECT_EQ(log_.diagnostic().find("SECRET"), std::string::npos);
  EXPECT_NE(log_.diagnostic().find("PASSWORD"), std::string::npos);
}

TEST_F(HostLoginTest, ACardOrderAsksForTheCardAccount) {
  settings_.direct_account = false;
  EXPECT_TRUE(login_.LogIn(settings_).server_started);
  EXPECT_EQ(Sent("CREDITC"), 1);
  EXPECT_EQ(Sent("1234567"), 0);
}

// A host that echoes the password where the record's lines are cut: no
// three characters of it reach the record.
TEST_F(HostLoginTest, APasswordSplitByALineCutIsMaskedWhole) {
  for (size_t before : {74u, 75u, 76u, 78u}) {
    log_.BeginLog();
    lines_answered_.clear();
    lines_scanned_ = 0;
    overrides_.clear();
    overrides_["SECRET"] = {"\r\n" + std::string(before, 'x') + "SECRET\r\n$ "};
    EXPECT_TRUE(login_.LogIn(settings_).server_started) << before;
    for (size_t at = 0; at + 3 <= 6; ++at)
      EXPECT_EQ(log_.diagnostic().find(std::string("SECRET").substr(at, 3)), std::string::npos)
          << before << ": " << log_.diagnostic();
    EXPECT_NE(log_.diagnostic().find("PASSWORD"), std::string::npos) << before;
  }
}

TEST_F(HostLoginTest, TheRetryCountersEndTheLogin) {
  struct Case {
    const char* name;
    std::string command;
    std::deque<std::string> replies;
    bool logged_in;
    const char* counted;  // the command sent once per try
    int tries;
  };
  const std::deque<std::string> auth_failure(4, "\r\nauthorization failure\r\n");
  const Case cases[] = {
      {"four silent wake-ups", "", std::deque<std::string>(8, ""), false, "ZUK", 0},
      {"four authorization failures after the user name", "ZUK", auth_failure, false, "ZUK", 4},
      {"two failures after the password",
       "SECRET",
       {"\r\nauthorization failure\r\n", ""},
       false,
       "SECRET",
       2},
      {"one failure after the password",
       "SECRET",
       {"\r\nauthorization failure\r\n"},
       true,
       "SECRET",
       2},
      {"four BADACC", "STAT", std::deque<std::string>(4, "\r\nBADACC\r\n$ "), false, "GTACC", 4},
      {"a short order line", "STAT", {"\r\nACCTOK\r\n$ ", "\r\nX1*\r\n$ "}, true, "GTORD", 2},
      {"an escape sequence in the order number",
       "STAT",
       {"\r\nACCTOK\r\n$ ", "\r\nORD:\x1b[31m*\r\n$ "},
       true,
       "GTORD",
       2},
      {"a path in the order number",
       "STAT",
       {"\r\nACCTOK\r\n$ ", "\r\nORD:9/../*\r\n$ "},
       true,
       "GTORD",
       2},
      {"three $ to GTKER", "GTKER", std::deque<std::string>(3, "\r\n$ "), false, "GTKER", 3},
  };
  for (const Case& c : cases) {
    lines_answered_.clear();
    lines_scanned_ = 0;
    driver_.written.clear();
    overrides_.clear();
    overrides_[c.command] = c.replies;
    order_asked_ = false;
    abort_ = kermit::AbortState{};
    EXPECT_EQ(login_.LogIn(settings_).server_started, c.logged_in) << c.name;
    EXPECT_EQ(Sent(c.counted), c.tries) << c.name;
  }
}

// A host that sends a line every second but never its prompts: each step
// gives up after its own wait, and the login fails in bounded time.
TEST_F(HostLoginTest, AHostThatNeverPromptsEndsTheLoginInTime) {
  settings_.offset_delay = 10;
  AnswerLines([](const std::string&) { return std::string(); });
  for (uint32_t second = 1; second <= 3000; ++second)
    driver_.Arrive("System news: all is well\r\n", clock_.NowMs() + second * 1000);
  uint32_t start = clock_.NowMs();
  EXPECT_FALSE(login_.LogIn(settings_).server_started);
  // Four wake-ups of 2B+O = 12 s each, with the scripts' pauses of 5 s.
  EXPECT_LE(clock_.NowMs() - start, 4 * (12 + 5 + 1) * 1000u);
}

// Outside the USA every wait that adds the offset delay takes a prompt that
// comes 6 s late at the first try: no step sends its command twice.
TEST_F(HostLoginTest, TheOffsetDelayLengthensTheWaits) {
  line_reply_delay_ms_ = 6000;
  settings_.offset_delay = 10;
  EXPECT_TRUE(login_.LogIn(settings_).server_started);
  for (const char* command : {"ZUK", "SECRET", "GTACC", "1234567", "GTORD", "GTKER"})
    EXPECT_EQ(Sent(command), 1) << command;
  EXPECT_EQ(Sent("STAT"), 2);  // the account's, then the order's
}

TEST_F(HostLoginTest, APromptWithoutALineEndIsTakenAfterFiveSecondsOfSilence) {
  // The default host prints "Username: " and nothing after it.
  uint32_t start = clock_.NowMs();
  EXPECT_TRUE(login_.LogIn(settings_).server_started);
  EXPECT_GE(clock_.NowMs() - start, 5000u);
}

// A prompt without a line end is answered once the line falls quiet after
// it, not after the 5-second wait for a next byte; a prompt that is still
// coming in is not answered before it is whole.
TEST_F(HostLoginTest, APromptIsAnsweredWhenItIsWholeAndTheLineQuiet) {
  struct Case {
    // After the wake-up script's second CR (its last pause is 1 s), in ms.
    std::vector<std::pair<uint32_t, const char*>> chunks;
  };
  for (const Case& c :
       {Case{{{1500, "\r\nUsername: "}}}, Case{{{1500, "\r\nUser"}, {2500, "name: "}}},
        Case{{{1500, "\r\nUsername:"}, {1600, " "}}}}) {
    int wakes = 0;
    uint32_t woken = 0;
    std::optional<uint32_t> answered;
    AnswerLines([&](const std::string& command) -> std::string {
      if (command.empty() && ++wakes == 2) {
        woken = clock_.NowMs();
        for (const auto& [after, text] : c.chunks) driver_.Arrive(text, woken + after);
      }
      if (command.empty()) return "";
      if (command == "ZUK" && !answered) answered = clock_.NowMs();
      return Reply(command);
    });
    EXPECT_TRUE(login_.LogIn(settings_).server_started);
    ASSERT_TRUE(answered);
    uint32_t after_last = *answered - woken - c.chunks.back().first;
    EXPECT_GE(after_last, static_cast<uint32_t>(ModemScript::kPromptSettleMs)) << c.chunks.size();
    EXPECT_LT(after_last, ModemScript::kPromptSettleMs + 100u) << c.chunks.size();
  }
}

// The host's Kermit program may take more than one EXIT: three tries.
TEST_F(HostLoginTest, AKermitProgramThatTakesThreeExitsIsLeft) {
  overrides_["EXIT"] = {"\r\n> ", "\r\n> ", "\r\n$ "};
  driver_.Arrive("\r\n> ", clock_.NowMs() + 10);  // after the finish command
  EXPECT_TRUE(login_.LogOut(nullptr));
  AnswerWrittenLines([this](const std::string& command) { return Reply(command); });
  EXPECT_EQ(Sent("EXIT"), 3);
  EXPECT_EQ(Sent("LOGOUT"), 1);
}

TEST_F(HostLoginTest, LogOutEndsTheServerAndTheLoginViaExitAndLogout) {
  ASSERT_TRUE(login_.LogIn(settings_).server_started);
  int finished = 0;
  overrides_["SERVER"] = {};
  driver_.Arrive("\r\n> ", clock_.NowMs());  // the Kermit prompt after the finish command
  EXPECT_TRUE(login_.LogOut([&] { ++finished; }));
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(Sent("EXIT"), 1);
  EXPECT_EQ(Sent("LOGOUT"), 1);
  EXPECT_EQ(progress_.status_text_id, 3965u);
}

}  // namespace
}  // namespace line
