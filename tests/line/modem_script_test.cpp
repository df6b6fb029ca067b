#include "line/modem_script.h"

#include <gtest/gtest.h>

#include "tests/support/line_fixture.h"

namespace line {
namespace {

class ModemScriptTest : public testing_support::LineFixture {
 protected:
  ModemScriptTest() {
    comm_.InitString = "^MATZ^M%%%ATV1Q0S10=140^M";
    comm_.DialPrefix = "ATDT";
    comm_.HangupString = "%%%+++%%%%^M%ATH0^M";
    comm_.ConnectResponses = "CONNECT/CONNECT 1200/CONNECT 2400/CONNECT 4800/CONNECT 9600";
    comm_.FailureResponses = "NO CARRIER/NO TONE/NO DIALTONE/NO ANSWER/BUSY/ERROR";
    driver_.on_idle = nullptr;  // no Kermit peer here
  }
  // Seconds of virtual time a call took.
  double Timed(const std::function<void()>& call) {
    uint32_t start = clock_.NowMs();
    call();
    return (clock_.NowMs() - start) / 1000.0;
  }

  ModemScript modem_{line_, log_, status_, abort_};
};

TEST_F(ModemScriptTest, TheEscapesOfTheScriptLanguage) {
  struct Case {
    const char* script;
    std::string bytes;
    double seconds;
  };
  for (const Case& c : {Case{"^M%%", "\r", 2}, Case{"^m", "\r", 0}, Case{"^%", "\x05", 0},
                        Case{"AT^", "AT^", 0}, Case{"A%B%%C", "ABC", 3}, Case{"^[x", "\x1bx", 0}}) {
    driver_.written.clear();
    double seconds = Timed([&] { EXPECT_TRUE(modem_.SendScript(c.script)); });
    EXPECT_EQ(driver_.written, c.bytes) << c.script;
    EXPECT_NEAR(seconds, c.seconds, 0.1) << c.script;
  }
  driver_.written.clear();
  Timed([&] { modem_.SendScript("~"); });
  EXPECT_EQ(driver_.breaks, 1);
  EXPECT_FALSE(modem_.SendScript(std::string(258, 'x')));  // more than the buffer holds
}

TEST_F(ModemScriptTest, AFailedWriteKeepsItsBytesForTheNextWrite) {
  abort_.WriteAbort = true;
  EXPECT_FALSE(modem_.SendScript("AT"));
  EXPECT_EQ(driver_.written, "");
  abort_.WriteAbort = false;
  EXPECT_TRUE(modem_.SendScript("Z^M"));
  EXPECT_EQ(driver_.written, "ATZ\r");
}

TEST(LineMatchingTest, AnswersMatchByTheirEnding) {
  struct Case {
    const char* line;
    const char* list;
    bool matches;
  };
  for (const Case& c :
       {Case{"CONNECT 2400\r\n", "CONNECT 2400", true}, Case{"CONNECT 2400\r\n", "CONNECT", false},
        Case{"\nNO CARRIER\r", "NO CARRIER", true}, Case{"connect\r", "CONNECT", false},
        Case{"ATDT5551234\r", "CONNECT/BUSY", false}, Case{"BUSY\r", "CONNECT/BUSY", true},
        Case{"anything\r", "CONNECT//BUSY", true},  // an empty entry
        Case{"anything\r", "", false},              // an empty list
        Case{"CONNECT\xff\r", "CONNECT", true}}) {
    EXPECT_EQ(LineMatchesAny(c.line, c.list), c.matches) << c.line << " / " << c.list;
  }
  EXPECT_TRUE(IsBlank("   "));
  EXPECT_TRUE(IsBlank(""));
  EXPECT_FALSE(IsBlank(" 1 "));
}

TEST_F(ModemScriptTest, ABlankNumberDialsNothingOnceTheModemAnswered) {
  AnswerLines([](const std::string&) { return "OK\r\n"; });
  EXPECT_TRUE(modem_.InitializeAndDial(comm_, "   "));
  EXPECT_TRUE(modem_.call_placed());
  EXPECT_EQ(driver_.written.find("ATDT"), std::string::npos);
}

TEST_F(ModemScriptTest, ASilentModemIsReportedAfterTwoSecondsOfSilence) {
  double seconds = Timed([&] { EXPECT_FALSE(modem_.InitializeAndDial(comm_, "5551234")); });
  // The scripts' own pauses (2 s and 3 s), then 2 s of silence.
  EXPECT_NEAR(seconds, 2 + 3 + 2, 0.2);
  EXPECT_EQ(log_.summary().substr(log_.summary().find('\t')),
            "\tA failure occurred while connecting to the modem\r\n");
  EXPECT_TRUE(log_.DiagnosticWanted);
  EXPECT_FALSE(modem_.call_placed());
}

// The modem's last OK ends its answers once the line falls quiet after it;
// the scripts' own pauses (2 s and the initialisation's 3 s) stay, and so
// does the hang-up's.
// A modem that echoes (as the bureau's does) sends the echo of the bare CR
// after the last command's OK; that echo is no answer to wait for.
TEST_F(ModemScriptTest, TheModemsLastOkEndsTheWaitForItsAnswers) {
  for (bool echoes : {false, true}) {
    SCOPED_TRACE(echoes ? "echoing modem" : "quiet modem");
    AnswerLines([echoes](const std::string& command) {
      std::string echo = echoes ? command + "\r" : std::string();
      return command.empty() ? echo : echo + "\r\nOK\r\n";
    });
    double initialised = Timed([&] { EXPECT_TRUE(modem_.InitializeAndDial(comm_, "")); });
    EXPECT_GE(initialised, 5.0);
    EXPECT_LT(initialised, 5.0 + 0.6);
    double hung_up = Timed([&] { modem_.HangUp(comm_); });
    EXPECT_GE(hung_up, 8.0);  // the escape's and the hang-up string's pauses
    EXPECT_LT(hung_up, 8.0 + 0.6);
  }
}

TEST_F(ModemScriptTest, TheCallConnectsOrFails) {
  struct Case {
    const char* answer;
    bool connected;
  };
  struct Timed {
    const char* answer;
    bool connected;
    uint32_t after_ms;  // after the dial command
  };
  // The Part's 120 s, clamped to the line's 60: an answer at 60 s still counts.
  for (const Timed& c : {Timed{"CONNECT 2400\r\n", true, 10}, Timed{"BUSY\r\n", false, 10},
                         Timed{"CONNECT 2400\r\n", true, 60000}}) {
    log_.BeginLog();
    ModemScript modem(line_, log_, status_, abort_);  // no call placed yet
    lines_scanned_ = 0;
    driver_.written.clear();
    driver_.DropArrivals();
    AnswerLines([&](const std::string& command) -> std::string {
      if (command.find("5551234") != std::string::npos) {
        driver_.Arrive(c.answer, clock_.NowMs() + c.after_ms);
        return "";
      }
      return command.empty() ? "" : "OK\r\n";
    });
    EXPECT_EQ(modem.InitializeAndDial(comm_, "5551234"), c.connected) << c.answer << c.after_ms;
    EXPECT_NE(driver_.written.find("ATDT5551234\r"), std::string::npos);
    EXPECT_TRUE(modem.call_placed());  // a failed call is hung up by the finish
    EXPECT_EQ(log_.summary().empty(), c.connected) << log_.summary();
    if (!c.connected) {
      EXPECT_NE(log_.summary().find("could not be completed: BUSY"), std::string::npos)
          << log_.summary();
    }
  }
}

// A modem that never stops talking (a RING every second after the dial, or a
// console that prints a line every second from the start) ends the call as
// silence would, within the step's wait.
TEST_F(ModemScriptTest, AModemThatKeepsTalkingEndsTheCallInTime) {
  struct Case {
    const char* name;
    bool from_start;
    double at_most;  // seconds: the scripts' pauses, waits of 60 s, the hang-up
  };
  for (const Case& c : {Case{"RING after the dial", false, 5 + 60 + 15},
                        Case{"a console from the start", true, 5 + 60 + 60 + 15}}) {
    log_.BeginLog();
    ModemScript modem(line_, log_, status_, abort_);  // no call placed yet
    lines_scanned_ = 0;
    driver_.written.clear();
    driver_.DropArrivals();
    auto chatter = [this](const char* text) {
      for (uint32_t second = 1; second <= 600; ++second)
        driver_.Arrive(text, clock_.NowMs() + second * 1000);
    };
    if (c.from_start) chatter("Console ready\r\n");
    AnswerLines([&](const std::string& command) -> std::string {
      if (!c.from_start && command.find("5551234") != std::string::npos) chatter("RING\r\n");
      return command.empty() || c.from_start ? "" : "OK\r\n";
    });
    double seconds = Timed([&] { EXPECT_FALSE(modem.InitializeAndDial(comm_, "5551234")); });
    EXPECT_LE(seconds, c.at_most) << c.name;
    EXPECT_NE(log_.summary().find("\t"), std::string::npos) << c.name;
    // The first byte after the dial command is the CR that ends the dialling.
    size_t dialled = driver_.written.find("ATDT5551234\r");
    ASSERT_NE(dialled, std::string::npos) << c.name;
    EXPECT_EQ(driver_.written.substr(dialled + 12, 1), "\r") << c.name;
    EXPECT_LT(dialled + 12, driver_.written.find("ATH0")) << c.name;
  }
}

TEST_F(ModemScriptTest, TheDefaultHangUpKeepsItsTiming) {
  double seconds = Timed([&] { modem_.HangUp(comm_); });
  EXPECT_EQ(driver_.written, "+++\rATH0\r");
  // 3 s, "+++", 4 s, CR, 1 s, ATH0 CR, then 5 s for an answer that never comes.
  EXPECT_NEAR(seconds, 3 + 4 + 1 + 5, 0.2);
  driver_.written.clear();
  modem_.HangUp(comm_, true);  // a login still open goes first
  EXPECT_EQ(driver_.written, "LOGOUT\r+++\rATH0\r");
}

// A host silent past the line's patience loses the line for the transfer,
// not for the modem: the hang-up still reaches it.
TEST_F(ModemScriptTest, AHangUpAfterASilenceStillReachesTheModem) {
  EXPECT_EQ(line_.ReadByte(60), -1);
  ASSERT_TRUE(line_.Lost());
  driver_.written.clear();
  modem_.HangUp(comm_);
  EXPECT_EQ(driver_.written, "+++\rATH0\r");
}

// After the logout the host's close ends the call: the logout's pauses end
// with it, the summary tells no failure, and the hang-up sends nothing.
TEST_F(ModemScriptTest, TheHostsCloseAfterTheLogoutEndsTheCall) {
  AnswerLines([this](const std::string& command) {
    if (command == "LOGOUT") driver_.HangUp();
    return std::string();
  });
  double seconds = Timed([&] { modem_.LogOut(); });
  EXPECT_LT(seconds, 1.5);  // not the 3 s of its pauses
  EXPECT_TRUE(line_.Closed());
  EXPECT_EQ(log_.summary(), "");
  driver_.written.clear();
  modem_.HangUp(comm_);
  EXPECT_EQ(driver_.written, "");
}

// A host that has closed the connection gets no modem commands and no
// pauses: nothing listens there.
TEST_F(ModemScriptTest, AHangUpOnALineThatClosedSendsNothing) {
  driver_.HangUp();
  EXPECT_TRUE(line_.CheckLineError());
  driver_.written.clear();
  double seconds = Timed([&] { modem_.HangUp(comm_, true); });
  EXPECT_EQ(driver_.written, "");
  EXPECT_LT(seconds, 0.1);
}

}  // namespace
}  // namespace line
