// Our Kermit engine against the Kermit program of the system, as the host's
// server, through the line model.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "kermit/engine.h"
#include "line/serial_line.h"
#include "platform/comm_driver.h"
#include "resources/string_table.h"
#include "session/session_log.h"
#include "tests/support/line_stack.h"
#include "tests/support/temp_directory.h"
#include "tools/linemodel/far_program.h"
#include "tools/linemodel/line_model.h"

namespace {

namespace fs = std::filesystem;

class KermitServerTest : public ::testing::Test, protected testing_support::LineStack {
 protected:
  void StartLine(const linemodel::LineOptions& options = {}, const std::string& settings = {}) {
    fs::create_directories(dir_.File("host"));
    ASSERT_TRUE(line_model_.Start(options));
    ASSERT_TRUE(
        server_.Start(linemodel::KermitServerCommand(line_model_.far_device(), 19200, settings),
                      dir_.File("host"), dir_.File("kermit.log")))
        << "the Kermit program is missing (Debian package ckermit)";
    comm_.PortName = line_model_.near_device();
    comm_.LineSpeed = 19200;
    ASSERT_TRUE(line_.OpenPort(comm_));
    log_.BeginLog();
  }
  void TearDown() override {
    line_.ClosePort();
    server_.Kill();
    line_model_.Stop();
  }

  kermit::FileOutcome Send(const std::string& path, const std::string& as_name) {
    return engine_.SendFile({path, as_name}, 19200).outcome;
  }
  std::string Arrived(const std::string& name) const { return dir_.Read("host/" + name); }
  // Whether the file arrived identical; the first difference otherwise.
  ::testing::AssertionResult ArrivedIdentical(const std::string& name, const std::string& sent) {
    std::string got = Arrived(name);
    if (got == sent) return ::testing::AssertionSuccess();
    size_t at = 0;
    while (at < got.size() && at < sent.size() && got[at] == sent[at]) ++at;
    return ::testing::AssertionFailure() << name << ": " << got.size() << " bytes arrived of "
                                         << sent.size() << ", first difference at " << at;
  }
  std::string RandomBytes(size_t size, uint32_t seed) const {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xff);
    return bytes;
  }

  testing_support::TempDirectory dir_;
  linemodel::LineModel line_model_;
  linemodel::FarProgram server_;
  std::unique_ptr<platform::CommDriver> driver_ = platform::MakeTermiosDriver();
  platform::MonotonicClock clock_;
  line::SerialLine line_{*driver_, clock_, abort_, log_, nullptr};
  line::LineSettings comm_;
  kermit::Engine engine_{line_, abort_, progress_};
};

TEST_F(KermitServerTest, FilesArriveByteForByte) {
  StartLine();
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  struct Case {
    std::string name;
    std::string content;
  };
  for (const Case& c : {Case{"empty", ""}, Case{"text", "%!PS-Adobe\r\n/x 1 def\r\nshowpage\r\n"},
                        Case{"all", all + all}, Case{"random", RandomBytes(1 << 20, 7)}}) {
    dir_.Write(c.name, c.content);
    std::string host_name = "12345" + c.name.substr(0, 3) + ".SLI";
    EXPECT_EQ(Send(dir_.File(c.name), host_name), kermit::FileOutcome::kArrived) << c.name;
    EXPECT_TRUE(ArrivedIdentical(host_name, c.content));
  }
  EXPECT_GT(engine_.packets().link().max_send_length, 94);  // long packets were agreed

  // The finish command ends the server.
  EXPECT_TRUE(engine_.FinishServer());
  EXPECT_TRUE(server_.Wait(10));
}

// Receivers set as the protocol allows: every file arrives intact under its
// name, or fails when its name does not fit the receiver's packets.
TEST_F(KermitServerTest, AReceiversOwnSettingsNeverCorruptOrRenameAFile) {
  struct Case {
    const char* settings;
    bool long_name_fits;
  };
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  std::string content = all + RandomBytes(20000, 3) + all;
  for (const Case& c :
       {Case{"set send control-prefix 33", true}, Case{"set send control-prefix 126", true},
        Case{"set repeat prefix 124", true}, Case{"set block-check 1", true},
        Case{"set receive packet-length 40", true}, Case{"set receive packet-length 14", false}}) {
    SCOPED_TRACE(c.settings);
    fs::remove_all(dir_.File("host"));
    StartLine({}, c.settings);
    dir_.Write("f", content);
    kermit::FileOutcome result = Send(dir_.File("f"), "12345001.SLI");
    if (c.long_name_fits) {
      EXPECT_EQ(result, kermit::FileOutcome::kArrived);
      EXPECT_TRUE(ArrivedIdentical("12345001.SLI", content));
    } else {
      EXPECT_EQ(result, kermit::FileOutcome::kDiscarded);
      EXPECT_TRUE(fs::is_empty(dir_.File("host")));  // no file under a cut name
      EXPECT_EQ(Send(dir_.File("f"), "A.SLI"), kermit::FileOutcome::kArrived);
      EXPECT_TRUE(ArrivedIdentical("A.SLI", content));
    }
    TearDown();
  }
}

TEST_F(KermitServerTest, CorruptedBytesAreMendedOrTheFileFails) {
  StartLine({0, 1.0 / 3000, 0, 11});
  for (int round = 0; round < 3; ++round) {
    std::string content = RandomBytes(60000, static_cast<uint32_t>(round));
    dir_.Write("f", content);
    std::string name = "R" + std::to_string(round) + ".SLI";
    kermit::FileOutcome result = Send(dir_.File("f"), name);
    if (result == kermit::FileOutcome::kArrived) {
      EXPECT_TRUE(ArrivedIdentical(name, content));
    } else {
      EXPECT_EQ(result, kermit::FileOutcome::kDiscarded) << round;
    }
  }
  EXPECT_GT(line_model_.bytes_corrupted(), 0u);
}

// Over a link that loses nothing (as a network connection) the receiver's
// window is used, up to what it grants; a receiver that grants one gets one
// packet at a time, as a serial line does; a receiver on a reliable link
// that streams gets the data without acknowledging it. Every file arrives
// byte for byte.
TEST_F(KermitServerTest, WindowsAndStreamingWhereTheReceiverAgrees) {
  struct Case {
    const char* settings;
    bool most_one_in_flight;
    bool streams;
  };
  for (const Case& c : {Case{"", false, false}, Case{"set window-size 1", true, false},
                        Case{"set reliable on, set streaming on", true, true}}) {
    StartLine({}, c.settings);
    engine_.packets().link().prefixing = kermit::Prefixing::kFraming;
    engine_.packets().link().network = true;
    std::string content = RandomBytes(400000, 3);
    dir_.Write("f", content);
    EXPECT_EQ(Send(dir_.File("f"), "W.SLI"), kermit::FileOutcome::kArrived) << c.settings;
    EXPECT_TRUE(ArrivedIdentical("W.SLI", content)) << c.settings;
    EXPECT_EQ(engine_.packets().link().streaming, c.streams) << c.settings;
    if (c.most_one_in_flight) {
      EXPECT_LE(engine_.most_in_flight(), 1u) << c.settings;
    } else {
      EXPECT_GT(engine_.most_in_flight(), 1u) << c.settings;
    }
    TearDown();
  }
}

// Over a network connection packets are as long as the receiver grants, to
// the protocol's 9024; a serial line keeps to 2048 whatever it is granted.
TEST_F(KermitServerTest, LongPacketsWhereTheReceiverGrantsThemOnAReliableLink) {
  for (bool network : {true, false}) {
    StartLine({}, "set receive packet-length 9024");
    engine_.packets().link().network = network;
    if (network) engine_.packets().link().prefixing = kermit::Prefixing::kFraming;
    std::string content = RandomBytes(300000, 5);
    dir_.Write("f", content);
    EXPECT_EQ(Send(dir_.File("f"), "LONG.SLI"), kermit::FileOutcome::kArrived) << network;
    EXPECT_TRUE(ArrivedIdentical("LONG.SLI", content)) << network;
    if (network) {
      EXPECT_GT(engine_.packets().link().max_send_length, 9000);  // the server grants 9023
    } else {
      EXPECT_EQ(engine_.packets().link().max_send_length, 2048);
    }
    TearDown();
  }
}

// A serial line whose round trip would idle it between packets (a modem
// that buffers, here 150 ms each way): the first transaction measures it,
// the next asks the server for a window and keeps more than one packet in
// flight; without the delay every packet waits for its acknowledgement.
TEST_F(KermitServerTest, ASerialLineWithADelayGetsAWindowAfterItsFirstTransaction) {
  for (uint32_t delay_ms : {150u, 0u}) {
    linemodel::LineOptions options;
    options.delay_ms = delay_ms;
    StartLine(options);
    kermit::Engine engine{line_, abort_, progress_};
    dir_.Write("header", "Order header\r\n");
    std::string content = RandomBytes(12000, 8);
    dir_.Write("f", content);
    EXPECT_EQ(engine.SendFile({dir_.File("header"), "H.TXT"}, 19200).outcome,
              kermit::FileOutcome::kArrived);
    EXPECT_EQ(engine.SendFile({dir_.File("f"), "L.SLI"}, 19200).outcome,
              kermit::FileOutcome::kArrived)
        << delay_ms;
    EXPECT_TRUE(ArrivedIdentical("L.SLI", content)) << delay_ms;
    if (delay_ms > 0) {
      EXPECT_GT(engine.most_in_flight(), 1u);
    } else {
      EXPECT_EQ(engine.most_in_flight(), 0u);
    }
    TearDown();
  }
}

// An order's files in one transaction, as the server takes them: each
// arrives byte for byte under its own name.
TEST_F(KermitServerTest, ABatchOfFilesArrivesEachUnderItsName) {
  StartLine();
  engine_.packets().link().prefixing = kermit::Prefixing::kFraming;
  engine_.packets().link().network = true;
  std::vector<std::string> contents;
  for (int k = 0; k < 3; ++k) {
    contents.push_back(RandomBytes(50000 + 1000 * k, static_cast<uint32_t>(40 + k)));
    dir_.Write("f" + std::to_string(k), contents.back());
    std::string name = "12345" + std::to_string(k) + "00.SLI";
    EXPECT_EQ(engine_.SendFileInBatch({dir_.File("f" + std::to_string(k)), name}, 19200).outcome,
              kermit::FileOutcome::kArrived)
        << k;
    EXPECT_TRUE(engine_.batch_open());
  }
  EXPECT_TRUE(engine_.EndBatch());
  for (int k = 0; k < 3; ++k)
    EXPECT_TRUE(ArrivedIdentical("12345" + std::to_string(k) + "00.SLI", contents[k]));
}

// A file the server refuses in the middle of a batch (one of that name is
// there and it discards newcomers, in the acknowledgement of the file's
// first data packet) is reported as not arrived, and the batch goes on with
// the next: with windows and with streaming, where the refusal may come
// only after the whole file went.
TEST_F(KermitServerTest, AFileRefusedInTheMiddleOfABatchIsReportedAndTheRestArrive) {
  for (const char* link : {"", "set reliable on, set streaming on, "}) {
    SCOPED_TRACE(link);
    StartLine({}, std::string(link) + "set file collision discard");
    engine_.packets().link().prefixing = kermit::Prefixing::kFraming;
    engine_.packets().link().network = true;
    dir_.Write("host/B.SLI", "kept");
    std::vector<kermit::FileOutcome> outcomes;
    for (const char* name : {"A.SLI", "B.SLI", "C.SLI"}) {
      dir_.Write(name, std::string(20000, name[0]));
      outcomes.push_back(engine_.SendFileInBatch({dir_.File(name), name}, 19200).outcome);
    }
    EXPECT_TRUE(engine_.EndBatch());
    EXPECT_EQ(outcomes, (std::vector<kermit::FileOutcome>{kermit::FileOutcome::kArrived,
                                                          kermit::FileOutcome::kDiscarded,
                                                          kermit::FileOutcome::kArrived}));
    EXPECT_EQ(Arrived("B.SLI"), "kept");
    EXPECT_TRUE(ArrivedIdentical("C.SLI", std::string(20000, 'C')));
    TearDown();
    fs::remove_all(dir_.File("host"));
  }
}

// The server's acknowledgement of a file's header names the path it
// stores the file under: that is the name sent, not another.
TEST_F(KermitServerTest, TheServersPathForAFileIsNoOtherName) {
  StartLine();
  dir_.Write("f", "%!PS\n");
  kermit::FileReport report = engine_.SendFile({dir_.File("f"), "54321003.SLI"}, 19200);
  EXPECT_EQ(report.outcome, kermit::FileOutcome::kArrived);
  EXPECT_EQ(report.stored_as, "");
}

// Lines harder than their settings: a modem that connected at 1200 bit/s
// while the profile says 19200, and a buffering modem (150 ms each way) on a
// line that damages a byte in a thousand each way, where the server grants
// a window. The header measures the line; every file arrives byte for byte.
TEST_F(KermitServerTest, FilesArriveOnLinesHarderThanTheirSettings) {
  struct Case {
    const char* label;
    linemodel::LineOptions line;
    size_t slide_size;
    bool windowed;
  } cases[] = {
      {"1200 bit/s set as 19200", {1200, 0, 0, 1}, 6000, false},
      {"150 ms each way, 1 byte in 1000 damaged", {19200, 1.0 / 1000, 0, 4, 0, 150}, 30000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(dir_.File("host"));
    StartLine(c.line);
    kermit::Engine engine{line_, abort_, progress_};
    std::string header;
    for (int record = 0; record < 5; ++record)
      header += "RECORD " + std::to_string(record) + " Zukora Graphics, 1 Main St., Syracuse NY " +
                "13088, slides 35mm, return by courier, account 1234567\r\n";
    dir_.Write("header", header);
    std::string slide = RandomBytes(c.slide_size, 12);
    dir_.Write("slide", slide);
    EXPECT_EQ(engine.SendFile({dir_.File("header"), "54321000.HDR"}, 19200).outcome,
              kermit::FileOutcome::kArrived);
    kermit::FileReport report = engine.SendFile({dir_.File("slide"), "54321001.SLI"}, 19200);
    EXPECT_EQ(report.outcome, kermit::FileOutcome::kArrived) << report.reason;
    EXPECT_TRUE(ArrivedIdentical("54321001.SLI", slide));
    EXPECT_EQ(engine.most_in_flight() > 1, c.windowed);
    TearDown();
  }
}

// A server whose time-out is shorter than the line's round trip refuses
// each packet while it is on its way (700 ms each way, a one-second
// time-out, one packet at a time): every file arrives byte for byte, never
// with a part twice.
TEST_F(KermitServerTest, RefusalsThatCrossTheirPacketsNeverDuplicateBytes) {
  linemodel::LineOptions options;
  options.bits_per_second = 19200;
  options.delay_ms = 700;
  StartLine(options, "set window 1, set send timeout 1 fixed");
  std::string header;
  for (int record = 0; record < 5; ++record)
    header += "RECORD " + std::to_string(record) + std::string(110, 'h') + "\r\n";
  dir_.Write("header", header);
  std::string slide = RandomBytes(20000, 9);
  dir_.Write("slide", slide);
  EXPECT_EQ(Send(dir_.File("header"), "54321000.HDR"), kermit::FileOutcome::kArrived);
  EXPECT_TRUE(ArrivedIdentical("54321000.HDR", header));
  kermit::FileOutcome result = Send(dir_.File("slide"), "54321001.SLI");
  if (result == kermit::FileOutcome::kArrived) {
    EXPECT_TRUE(ArrivedIdentical("54321001.SLI", slide));
  } else {
    EXPECT_FALSE(fs::exists(dir_.File("host/54321001.SLI")));
  }
}

// Damaged packets in the middle of a window go again alone: the file
// arrives whole or is discarded, never wrong.
TEST_F(KermitServerTest, DamagedPacketsOfAWindowGoAgain) {
  StartLine({0, 1.0 / 20000, 0, 5});
  engine_.packets().link().prefixing = kermit::Prefixing::kFraming;
  engine_.packets().link().network = true;
  for (int round = 0; round < 2; ++round) {
    std::string content = RandomBytes(300000, static_cast<uint32_t>(round + 20));
    dir_.Write("f", content);
    std::string name = "D" + std::to_string(round) + ".SLI";
    kermit::FileOutcome result = Send(dir_.File("f"), name);
    if (result == kermit::FileOutcome::kArrived) {
      // A file that arrived went in a window (one given up on at its
      // header, as a loaded machine's time-outs can make it, sent none).
      EXPECT_GT(engine_.most_in_flight(), 1u) << round;
      EXPECT_TRUE(ArrivedIdentical(name, content));
    } else {
      EXPECT_EQ(result, kermit::FileOutcome::kDiscarded) << round;
    }
  }
  EXPECT_GT(line_model_.bytes_corrupted(), 0u);
}

// Cancel pressed in the middle of a file, as the status window presses it,
// one packet at a time or with a window: the server is told to discard what
// it got, and keeps no partial file.
TEST_F(KermitServerTest, ACancelInTheMiddleOfAFileLeavesNoPartialFile) {
  for (bool network : {false, true}) {
    SCOPED_TRACE(network ? "a window" : "one packet at a time");
    StartLine({19200});
    engine_.packets().link().network = network;
    if (network) engine_.packets().link().prefixing = kermit::Prefixing::kFraming;
    dir_.Write("big", RandomBytes(network ? 1500000 : 200000, 5));
    // Cancel as the status window presses it, after the tenth data packet.
    struct CancelAtTenth final : kermit::TransferObserver {
      explicit CancelAtTenth(kermit::AbortState& cancel) : abort(cancel) {}
      void DataPacketSent() override {
        if (++data_packets != 10) return;
        abort.Cancelled = abort.ReadAbort = abort.WriteAbort = true;
        abort.CancelFile = abort.CancelBatch = true;
        abort.StopTransfer = true;
      }
      kermit::AbortState& abort;
      int data_packets = 0;
    } cancel_at_tenth(abort_);
    engine_.SetObserver(&cancel_at_tenth);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Send(dir_.File("big"), "HALF.SLI"), kermit::FileOutcome::kDiscarded);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_GE(cancel_at_tenth.data_packets, 10);
    engine_.SetObserver(nullptr);
    // The line is given back aborted, as Cancel left it.
    EXPECT_TRUE(abort_.ReadAbort && abort_.WriteAbort);
    // The server answers again once it has dealt with the file.
    abort_ = kermit::AbortState{};
    dir_.Write("small", "%!PS\n");
    EXPECT_EQ(Send(dir_.File("small"), "NEXT.SLI"), kermit::FileOutcome::kArrived);
    EXPECT_FALSE(fs::exists(dir_.File("host/HALF.SLI")));
    TearDown();
    fs::remove_all(dir_.File("host"));
  }
}

TEST_F(KermitServerTest, ACutLineEndsTheTransferWithinTheSilenceBudget) {
  StartLine({19200});
  dir_.Write("big", RandomBytes(200000, 3));
  std::thread cutter([this] {
    std::this_thread::sleep_for(std::chrono::seconds(4));
    line_model_.Cut();
  });
  auto start = std::chrono::steady_clock::now();
  kermit::FileOutcome result = Send(dir_.File("big"), "CUT.SLI");
  auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start)
          .count();
  cutter.join();
  EXPECT_EQ(result, kermit::FileOutcome::kDiscarded);
  EXPECT_LT(seconds, 4 + 55);
}

}  // namespace
