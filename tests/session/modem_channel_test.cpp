#include "dispatch/modem_delivery.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "resources/control_ids.h"
#include "shell/app/main_window.h"
#include "tests/support/app_fixture.h"
#include "tests/support/customers.h"
#include "tests/support/line_fixture.h"
#include "tests/support/recording_progress.h"

namespace session {
namespace {

using platform::HeadlessWindow;
using testing_support::PeerPacket;

// The bureau on the scripted line: a Hayes modem, the service's host and,
// after SERVER, a Kermit server that keeps the files it receives.
class FakeBureau {
 public:
  FakeBureau(platform::ScriptedCommDriver& driver, platform::VirtualClock& clock)
      : driver_(driver), clock_(clock) {}

  void Serve() {
    while (scanned_ < driver_.written.size()) {
      if (kermit_) {
        if (!ServePacket()) return;
      } else {
        size_t end = driver_.written.find('\r', scanned_);
        if (end == std::string::npos) return;
        std::string line = driver_.written.substr(scanned_, end - scanned_);
        scanned_ = end + 1;
        Reply(Answer(line));
      }
    }
  }

  std::map<std::string, std::string> files;  // what the host stored
  std::string failing_file;                  // refused with an error packet
  std::string refused_trailer;               // its header refused with an error packet
  bool no_kermit = false;                    // GTKER gets the shell's prompt
  bool refuse_password = false;              // every login is refused
  // Answers the end of transmission that follows the trailer (empty: none).
  std::function<std::string(int sequence)> end_after_trailer;
  // Each transaction's begin (S) and end (B), with the time it came.
  std::vector<std::pair<char, uint32_t>> transaction_marks;

 private:
  void Reply(const std::string& text) {
    if (!text.empty()) driver_.Arrive(text, clock_.NowMs() + 10);
  }
  std::string Answer(const std::string& line) {
    if (!connected_) {
      if (line.find("ATDT") != std::string::npos) {
        connected_ = true;
        return "\r\nCONNECT 2400\r\n";
      }
      return line.find("AT") != std::string::npos ? "\r\nOK\r\n" : "";
    }
    if (line.empty()) return "\r\nUsername: ";
    if (line == "ZUK") return "\r\nPassword: ";
    if (line == "SECRET") return refuse_password ? "\r\nUser authorization failure\r\n" : "\r\n$ ";
    if (line == "GTACC") return "\r\nACCOUNT: ";
    if (line == "1234567" || line == "CREDITC" || line == "GTORD") {
      order_ = line == "GTORD";
      return "\r\n$ ";
    }
    if (line == "STAT") return order_ ? "\r\nORD:X1234*\r\n$ " : "\r\nACCTOK\r\n$ ";
    if (line == "GTKER" && no_kermit) return "\r\n$ ";
    if (line == "GTKER" || line == "SET FILE TYPE BINARY") return "\r\n> ";
    if (line == "SERVER") kermit_ = true;
    if (line == "EXIT") return "\r\n$ ";
    if (line.find("LOGOUT") != std::string::npos) connected_ = false;
    return "";
  }
  // One packet of this side, answered; false when it is not complete yet.
  bool ServePacket() {
    size_t mark = driver_.written.find('\x01', scanned_);
    if (mark == std::string::npos) return false;
    size_t end = driver_.written.find('\r', mark);
    if (end == std::string::npos) return false;
    std::string packet = driver_.written.substr(mark, end - mark);
    scanned_ = end + 1;
    int length = kermit::unchar(packet[1]);
    size_t start = length == 0 ? 7 : 4;
    char type = packet[3];
    int sequence = kermit::unchar(packet[2]);
    std::string data = packet.substr(start, packet.size() - start - 1);
    std::string reply_data;
    if (type == 'S' || type == 'B') transaction_marks.emplace_back(type, clock_.NowMs());
    if (type == 'S') reply_data = "~/ @-#Y1~";
    if (type == 'F') name_ = data, content_.clear();
    if (type == 'F' && name_ == refused_trailer) {
      Reply(PeerPacket('E', sequence, "order closed"));
      return true;
    }
    if (type == 'D' && name_ == failing_file) {
      Reply(PeerPacket('E', sequence, "disk full"));
      return true;
    }
    if (type == 'D') content_ += Decode(data);
    if (type == 'Z') files[name_] = content_;
    if (type == 'B' && end_after_trailer && name_.ends_with(".END")) {
      Reply(end_after_trailer(sequence));
      return true;
    }
    if (type == 'G') {
      kermit_ = false;
      Reply(PeerPacket('Y', sequence, "") + "\r\n> ");
      return true;
    }
    Reply(PeerPacket('Y', sequence, reply_data));
    return true;
  }
  static std::string Decode(const std::string& data) {
    std::string out;
    for (size_t i = 0; i < data.size(); ++i) {
      char c = data[i];
      if (c == '~' && i + 2 < data.size()) {  // a repeat count
        int count = kermit::unchar(data[++i]);
        char repeated = data[++i];
        if (repeated == '#') repeated = static_cast<char>(data[++i] ^ 0x40);
        out.append(static_cast<size_t>(count), repeated);
        continue;
      }
      if (c == '#' && i + 1 < data.size()) {
        char next = data[++i];
        int low = next & 0x7f;
        out += (low >= 64 && low <= 95) || low == 63 ? static_cast<char>(next ^ 0x40) : next;
        continue;
      }
      out += c;
    }
    return out;
  }

  platform::ScriptedCommDriver& driver_;
  platform::VirtualClock& clock_;
  size_t scanned_ = 0;
  bool connected_ = false, order_ = false, kermit_ = false;
  std::string name_, content_;
};

class ModemChannelTest : public testing_support::AppFixture {
 protected:
  void StartWithOrder(const std::vector<std::string>& names = {"a.cps", "b.cps", "c.cps"}) {
    for (const std::string& name : names) AddFile(name, 0);
    root_.Write("slides/" + names[0], "%!PS slide one\n");
    root_.Write("slides/" + names[1], std::string(3000, 'b'));
    root_.Write("slides/" + names[2], "%!PS slide three\n");
    Start();
    app_->customer = testing_support::DirectCustomer();
    app_->settings.use_compression = false;
    app_->settings.host.password = "SECRET^M";
    app_->destinations.CurrentDestination = -1;
    app_->destinations.SelectedDestination = "Zukora Demo Center";
    app_->destinations.DialNumber = "5551234";
    app_->files.RefreshFileList(true, true);
    orderdata::ProductMix mix;
    mix.counts[0] = 1;
    for (const std::string& name : names) app_->files.SetMix(name, mix);
    app_->dispatch.modem_channel = [this](dispatch::SendSession& session) {
      return std::make_unique<dispatch::ModemDelivery>(app_->dispatch, session, driver_, clock_);
    };
    driver_.on_idle = [this] { bureau_.Serve(); };
    ui_.OnDialog("DLG_TRANSSUM", [this](HeadlessWindow& summary) {
      summary_ = summary.GetText(resources::kSummaryText, 4096);
    });
  }

  FakeBureau bureau_{driver_, clock_};
  std::string summary_;
};

TEST_F(ModemChannelTest, ThreeFilesArriveAsOneOrderWithItsTrailer) {
  StartWithOrder();
  dispatch::SendResult result = shell::SendMarkedFiles(*app_);
  EXPECT_TRUE(result.delivered);
  EXPECT_EQ(bureau_.files["X1234001.SLI"], root_.Read("slides/a.cps"));
  EXPECT_EQ(bureau_.files["X1234002.SLI"], root_.Read("slides/b.cps"));
  EXPECT_EQ(bureau_.files["X1234003.SLI"], root_.Read("slides/c.cps"));
  EXPECT_EQ(bureau_.files["X1234.HDR"].substr(0, 4), "HD01");
  ASSERT_TRUE(bureau_.files.count("X1234.END"));
  EXPECT_EQ(bureau_.files["X1234.END"], "");
  EXPECT_NE(summary_.find("3 files sent successfully as order number X1234"), std::string::npos)
      << summary_;
  for (size_t i = 0; i < app_->files.entries().size(); ++i) EXPECT_FALSE(app_->files.HasMix(i));
  EXPECT_EQ(driver_.written.find("SECRET"), driver_.written.rfind("SECRET"));  // sent once
  EXPECT_EQ(summary_.find("SECRET"), std::string::npos);
}

// A Linux file name may hold what other systems take for separators.
TEST_F(ModemChannelTest, TheSummaryNamesEachFileWhole) {
  StartWithOrder({"a.cps", "Q4:plan\\v2.cps", "c.cps"});
  EXPECT_TRUE(shell::SendMarkedFiles(*app_).delivered);
  EXPECT_NE(summary_.find("\"Q4:plan\\v2.cps\" sent successfully"), std::string::npos) << summary_;
}

// What tozuk send shows on a terminal: the status line as the call goes, and
// the bytes sent rising to the order's total.
TEST_F(ModemChannelTest, TheProgressIsToldAsTheOrderGoes) {
  StartWithOrder();
  testing_support::RecordingProgress progress(app_->front);
  dispatch::DispatchContext context = testing_support::WithProgress(app_->dispatch, progress);
  context.modem_channel = [this, &context](dispatch::SendSession& session) {
    return std::make_unique<dispatch::ModemDelivery>(context, session, driver_, clock_);
  };
  ASSERT_TRUE(shell::SendMarkedFiles(*app_, context).delivered);
  const std::vector<std::string>& lines = progress.display.lines;
  auto shown = [&lines](std::string_view text) {
    for (const std::string& line : lines)
      if (line.find(text) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(shown("b.cps now being sent")) << ::testing::PrintToString(lines);
  // The logout's packets leave its status line alone.
  auto logout = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find("Disconnecting") != std::string::npos;
  });
  ASSERT_NE(logout, lines.end()) << ::testing::PrintToString(lines);
  for (auto line = logout; line != lines.end(); ++line)
    EXPECT_EQ(line->find("now being sent"), std::string::npos) << *line;
  EXPECT_GT(progress.display.total, 3000u);
  EXPECT_GE(progress.display.sent, progress.display.total);
  EXPECT_GT(lines.size(), 3u) << ::testing::PrintToString(lines);  // dial, login, files, ...
}

TEST_F(ModemChannelTest, AFileTheHostRefusesStopsTheOrderWithoutTrailer) {
  StartWithOrder();
  bureau_.failing_file = "X1234002.SLI";
  EXPECT_FALSE(shell::SendMarkedFiles(*app_).delivered);
  EXPECT_TRUE(bureau_.files.count("X1234001.SLI"));
  EXPECT_FALSE(bureau_.files.count("X1234003.SLI"));
  EXPECT_FALSE(bureau_.files.count("X1234.END"));
  EXPECT_NE(summary_.find("\"b.cps\" not sent"), std::string::npos) << summary_;
  EXPECT_NE(summary_.find("\"c.cps\" not sent"), std::string::npos) << summary_;
  EXPECT_NE(summary_.find("1 file sent successfully"), std::string::npos) << summary_;
  EXPECT_NE(summary_.find("2 files not sent"), std::string::npos) << summary_;
  EXPECT_TRUE(app_->files.HasMix(0));  // the customer can send again
}

// On a modem line each file is a transaction of its own (the header, the
// slides, the trailer), with a second's pause before it and two after.
TEST_F(ModemChannelTest, OnAModemLineEachFileIsATransactionWithItsPauses) {
  StartWithOrder();
  ASSERT_TRUE(shell::SendMarkedFiles(*app_).delivered);
  const auto& marks = bureau_.transaction_marks;
  ASSERT_EQ(marks.size(), 10u);
  for (size_t k = 0; k < marks.size(); ++k) EXPECT_EQ(marks[k].first, k % 2 == 0 ? 'S' : 'B');
  for (size_t k = 2; k < marks.size(); k += 2)
    EXPECT_GE(marks[k].second - marks[k - 1].second, 3000u) << k;
}

// Where the profile asks for a batch there too, the order's files share one
// transaction; a slide the host refuses with an error packet ends it, and
// the files after it go in the next. No trailer follows a failed slide.
TEST_F(ModemChannelTest, WithTheBatchOnASlideRefusedAloneLetsTheNextGo) {
  StartWithOrder();
  app_->settings.kermit_batch = "on";
  dispatch::SendResult result = shell::SendMarkedFiles(*app_);
  EXPECT_TRUE(result.delivered);
  EXPECT_EQ(bureau_.transaction_marks.size(), 2u);  // one S, one B

  bureau_.files.clear();
  bureau_.transaction_marks.clear();
  bureau_.failing_file = "X1234002.SLI";
  orderdata::ProductMix mix;
  mix.counts[0] = 1;
  for (const char* name : {"a.cps", "b.cps", "c.cps"}) app_->files.SetMix(name, mix);
  result = shell::SendMarkedFiles(*app_);
  EXPECT_FALSE(result.delivered);
  EXPECT_EQ(bureau_.files["X1234003.SLI"], root_.Read("slides/c.cps"));
  EXPECT_FALSE(bureau_.files.count("X1234.END"));
  EXPECT_EQ(result.arrived, (std::vector<bool>{true, false, true}));
  EXPECT_NE(result.summary.find("\"b.cps\" not sent"), std::string::npos) << result.summary;
  EXPECT_NE(result.summary.find("2 files sent successfully"), std::string::npos) << result.summary;
  // The error ended the first transaction: c.cps and the end went in a second.
  EXPECT_EQ(std::count_if(bureau_.transaction_marks.begin(), bureau_.transaction_marks.end(),
                          [](const auto& mark) { return mark.first == 'S'; }),
            2);
}

// The prefixing setting reaches a serial line: minimal prefixing sends the
// control characters the framing does not need as they are, safe prefixes
// every one. The slide arrives intact either way.
TEST_F(ModemChannelTest, ThePrefixingSettingReachesASerialLine) {
  StartWithOrder();
  const std::string controls = std::string("%!PS\x02\x03\x04\x7f") + "\n";
  root_.Write("slides/b.cps", controls);
  for (const char* prefixing : {"minimal", "safe"}) {
    SCOPED_TRACE(prefixing);
    app_->settings.prefixing = prefixing;
    app_->files.RefreshFileList(true, true);
    orderdata::ProductMix mix;
    mix.counts[0] = 1;
    for (const char* name : {"a.cps", "b.cps", "c.cps"}) app_->files.SetMix(name, mix);
    bureau_.files.clear();
    const size_t before = driver_.written.size();
    ASSERT_TRUE(shell::SendMarkedFiles(*app_).delivered);
    EXPECT_EQ(bureau_.files["X1234002.SLI"], controls);
    const bool raw = driver_.written.find("\x02\x03\x04\x7f", before) != std::string::npos;
    EXPECT_EQ(raw, std::string(prefixing) == "minimal");
  }
}

// A compressed order: the archive's line, then the presentations in it.
TEST_F(ModemChannelTest, ACompressedOrderNamesItsPresentations) {
  StartWithOrder();
  app_->settings.use_compression = true;
  root_.Write("TOZUK.ZIP", "PK archive");
  app_->dispatch.compression = [this](dispatch::SendSession& session) {
    session.archive_path = root_.File("TOZUK.ZIP");
    session.archive_size = 10;
    return true;
  };
  EXPECT_TRUE(shell::SendMarkedFiles(*app_).delivered);
  size_t archive = summary_.find("\"TOZUK.ZIP\" sent successfully");
  ASSERT_NE(archive, std::string::npos) << summary_;
  for (const char* name : {"a.cps", "b.cps", "c.cps"})
    EXPECT_NE(summary_.find("\"" + std::string(name) + "\" in the archive", archive),
              std::string::npos)
        << summary_;
}

// Every slide file arrives but the trailer does not: the bureau holds an
// unfinished order, so it is not delivered and the marks stay.
TEST_F(ModemChannelTest, AnOrderIsCompleteOnlyWithItsTrailer) {
  StartWithOrder();
  bureau_.refused_trailer = "X1234.END";
  EXPECT_FALSE(shell::SendMarkedFiles(*app_).delivered);
  EXPECT_TRUE(bureau_.files.count("X1234003.SLI"));
  EXPECT_NE(summary_.find("The order was not completed"), std::string::npos) << summary_;
  EXPECT_TRUE(app_->files.HasMix(0));
}

// The trailer has arrived once its end of file is acknowledged: what then
// becomes of the end of transmission (unanswered, refused, or Cancel pressed
// as it goes) leaves the order delivered.
class TrailerArrivedTest : public ModemChannelTest,
                           public ::testing::WithParamInterface<std::string> {};

TEST_P(TrailerArrivedTest, TheOrderIsDeliveredWhateverBecomesOfTheEnd) {
  StartWithOrder();
  const std::string end = GetParam();
  bureau_.end_after_trailer = [this, end](int sequence) -> std::string {
    if (end == "refused") return PeerPacket('E', sequence, "no");
    if (end == "cancel")
      static_cast<HeadlessWindow*>(app_->desktop.StatusWindow())->Press(platform::kIdCancel);
    return "";
  };
  EXPECT_TRUE(shell::SendMarkedFiles(*app_).delivered);
  EXPECT_NE(summary_.find("3 files sent successfully"), std::string::npos) << summary_;
  EXPECT_EQ(summary_.find("not completed"), std::string::npos) << summary_;
  EXPECT_EQ(summary_.find("not sent"), std::string::npos) << summary_;
  if (end == "cancel") {
    EXPECT_NE(summary_.find("Cancel came after the order had arrived"), std::string::npos)
        << summary_;
  } else {
    EXPECT_NE(summary_.find("did not acknowledge the end after \"X1234.END\""), std::string::npos)
        << summary_;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryEnd, TrailerArrivedTest,
                         ::testing::Values("silent", "refused", "cancel"));

// An order that ends while the user works in another program is told by a
// desktop notification, before the summary shows, and the window asks for
// attention; one that ends in front of the user is not.
TEST_F(ModemChannelTest, AnOrderEndingElsewhereIsToldByTheDesktop) {
  size_t told_before_summary = 99;
  ui_.OnDialog("DLG_TRANSSUM",
               [&](HeadlessWindow&) { told_before_summary = ui_.notifications.size(); });
  StartWithOrder();
  ui_.active = false;
  bureau_.refused_trailer = "X1234.END";
  shell::SendMarkedFiles(*app_);
  using Told = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(ui_.notifications,
            (Told{{"The order was not delivered", "Zukora Demo Center (5551234)"}}));
  EXPECT_EQ(told_before_summary, 1u);
  EXPECT_EQ(ui_.attention_requests, std::vector<platform::WindowHandle>{app_->desktop.main_window});
}

TEST_F(ModemChannelTest, ADeliveredOrderIsToldWithItsNumberOnlyWhenTheUserIsElsewhere) {
  StartWithOrder();
  ui_.active = false;
  EXPECT_TRUE(shell::SendMarkedFiles(*app_).delivered);
  using Told = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(ui_.notifications,
            (Told{{"Order X1234 was delivered", "Zukora Demo Center (5551234)"}}));
  ui_.active = true;
  ui_.notifications.clear();
  app_->front.OrderEnded({true, "X1234", "Zukora Demo Center (5551234)"});
  EXPECT_TRUE(ui_.notifications.empty());
}

// Cancel pressed while the modem dials: no login, the call and the port are
// given up, and the files keep their marks for the next try.
TEST_F(ModemChannelTest, CancelWhileDiallingGivesTheCallUp) {
  StartWithOrder();
  bool pressed = false;
  driver_.on_idle = [this, &pressed] {
    if (!pressed && driver_.written.find("ATDT") != std::string::npos) {
      auto* status = dynamic_cast<HeadlessWindow*>(app_->desktop.StatusWindow());
      ASSERT_NE(status, nullptr);
      status->Press(platform::kIdCancel);
      pressed = true;
    }
    bureau_.Serve();
  };
  EXPECT_FALSE(shell::SendMarkedFiles(*app_).delivered);
  EXPECT_TRUE(pressed);
  EXPECT_EQ(driver_.written.find("SECRET"), std::string::npos);
  // Cancel came between the dial prefix and the number: the number, kept
  // from the cancelled write, would complete a dial command before ATH0.
  EXPECT_EQ(driver_.written.find("5551234"), std::string::npos) << driver_.written;
  EXPECT_NE(driver_.written.find("ATH0"), std::string::npos);
  EXPECT_TRUE(bureau_.files.empty());
  EXPECT_FALSE(driver_.is_open);
  EXPECT_EQ(app_->desktop.StatusWindow(), nullptr);
  EXPECT_NE(summary_.find("3 files not sent"), std::string::npos) << summary_;
  EXPECT_TRUE(app_->files.HasMix(0));
  // The Cancel is no failure of the call.
  EXPECT_NE(summary_.find("Send was cancelled"), std::string::npos) << summary_;
  EXPECT_EQ(summary_.find("could not be completed"), std::string::npos) << summary_;
}

// Cancel pressed during the login: the summary says that alone, no server
// failure beside it.
TEST_F(ModemChannelTest, CancelDuringTheLoginIsNoServerFailure) {
  StartWithOrder();
  bool pressed = false;
  driver_.on_idle = [this, &pressed] {
    if (!pressed && driver_.written.find("ZUK\r") != std::string::npos) {
      static_cast<HeadlessWindow*>(app_->desktop.StatusWindow())->Press(platform::kIdCancel);
      pressed = true;
    }
    bureau_.Serve();
  };
  EXPECT_FALSE(shell::SendMarkedFiles(*app_).delivered);
  ASSERT_TRUE(pressed);
  EXPECT_NE(summary_.find("Send was cancelled"), std::string::npos) << summary_;
  EXPECT_EQ(summary_.find("not responding"), std::string::npos) << summary_;
  EXPECT_EQ(summary_.find("** DIAGNOSTIC"), std::string::npos) << summary_;
}

// No Kermit server on the host: the call ends with a logout and the hang-up,
// not with a finish command retried against the shell's prompt.
TEST_F(ModemChannelTest, AHostWithoutKermitServerEndsTheCallPromptly) {
  StartWithOrder();
  bureau_.no_kermit = true;
  uint32_t started = clock_.NowMs();
  EXPECT_FALSE(shell::SendMarkedFiles(*app_).delivered);
  EXPECT_NE(summary_.find("The server is not responding"), std::string::npos) << summary_;
  EXPECT_NE(summary_.find("3 files not sent"), std::string::npos) << summary_;
  EXPECT_EQ(driver_.written.find('\x01'), std::string::npos);  // no Kermit packet
  size_t logout = driver_.written.find("LOGOUT\r");
  ASSERT_NE(logout, std::string::npos);
  EXPECT_NE(driver_.written.find("ATH0", logout), std::string::npos);
  EXPECT_LT(clock_.NowMs() - started, 90'000u);
}

// A refused login: the summary says the server did not respond and the
// diagnostic record follows, the login in it masked.
TEST_F(ModemChannelTest, AFailedLoginShowsTheDiagnosticRecord) {
  StartWithOrder();
  bureau_.refuse_password = true;
  EXPECT_FALSE(shell::SendMarkedFiles(*app_).delivered);
  EXPECT_NE(summary_.find("The server is not responding"), std::string::npos) << summary_;
  size_t record = summary_.find("** DIAGNOSTIC INFORMATION **");
  ASSERT_NE(record, std::string::npos) << summary_;
  EXPECT_NE(summary_.find(">> PASSWORD", record), std::string::npos) << summary_;
  EXPECT_NE(summary_.find("User authorization failure", record), std::string::npos);
  EXPECT_EQ(summary_.find("SECRET"), std::string::npos);
}

// Cancel pressed before the channel reaches the port: no port is opened.
TEST_F(ModemChannelTest, ACancelBeforeThePortOpensOpensNoPort) {
  StartWithOrder();
  app_->dispatch.modem_channel = [this](dispatch::SendSession& session) {
    session.state.abort.Cancelled = true;
    return std::make_unique<dispatch::ModemDelivery>(app_->dispatch, session, driver_, clock_);
  };
  EXPECT_FALSE(shell::SendMarkedFiles(*app_).delivered);
  EXPECT_FALSE(driver_.is_open);
  EXPECT_TRUE(driver_.written.empty());
  EXPECT_TRUE(app_->files.HasMix(0));
}

TEST_F(ModemChannelTest, WithoutAHostPasswordNoCallIsMade) {
  StartWithOrder();
  app_->settings.host.password.reset();
  EXPECT_FALSE(shell::SendMarkedFiles(*app_).delivered);
  EXPECT_EQ(Shown(), std::vector<unsigned>{1809});
  EXPECT_FALSE(driver_.is_open);
  EXPECT_TRUE(driver_.written.empty());
}

}  // namespace
}  // namespace session
