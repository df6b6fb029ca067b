// What a receiver of others does, and what the engine must make of it: a
// stop by X or Z read whichever way the packet went, a packet never sent
// again with other data, acknowledgements lost every so often, a Cancel
// while a window waits, and the receiver's own words passed on.
#include <gtest/gtest.h>

#include "kermit/engine.h"
#include "tests/kermit/receiver_model.h"

namespace kermit {
namespace {

using kermit_testing::PeerPacket;
using kermit_testing::SeenPacket;

class FarEndTest : public kermit_testing::ReceiverFixture {
 protected:
  // Files of about twenty packets each, in one batch when batch is set.
  std::vector<FileReport> SendFiles(int count, bool batch) {
    std::vector<FileReport> reports;
    for (int k = 0; k < count; ++k) {
      contents_.push_back(Content(20000, k));
      std::string name = "f" + std::to_string(k);
      dir_.Write(name, contents_.back());
      FileToSend file{dir_.File(name), "5432100" + std::to_string(k + 1) + ".SLI"};
      reports.push_back(batch ? engine_.SendFileInBatch(file, 19200)
                              : engine_.SendFile(file, 19200));
      batch_open_after_.push_back(engine_.batch_open());
    }
    if (batch) engine_.EndBatch();
    AnswerWrittenPackets();
    return reports;
  }
  std::vector<std::string> contents_;
  std::vector<bool> batch_open_after_;
};

// X stops the file, Z the batch, in the acknowledgement of a packet of a
// window, of a stream, of a packet sent again, or of the first data packet
// of a file in a streamed batch: the file is discarded (its end of file
// says so), never reported as arrived.
TEST_F(FarEndTest, TheReceiversStopIsReadWhicheverWayThePacketWent) {
  struct Case {
    const char* label;
    int window;
    bool streams;
    bool batch;
    char letter;
    int file, at_packet;
    int drop;          // a data packet of the file lost once (0: none)
    std::string kept;  // per file: k kept, d discarded
  } cases[] = {
      {"in a window", 8, false, false, 'X', 1, 3, 0, "d"},
      {"in a stream", 8, true, false, 'X', 1, 5, 0, "d"},
      {"in a stream, at the first packet", 8, true, false, 'Z', 1, 1, 0, "d"},
      {"in a window's resend", 8, false, false, 'X', 1, 3, 3, "d"},
      {"one at a time, after a time-out", 1, false, false, 'X', 1, 3, 3, "d"},
      {"a streamed batch, X", 8, true, true, 'X', 2, 1, 0, "kdk"},
      {"a streamed batch, Z", 8, true, true, 'Z', 2, 1, 0, "kd"},
      {"a windowed batch, Z", 8, false, true, 'Z', 2, 4, 0, "kd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    StartOver();
    contents_.clear();
    batch_open_after_.clear();
    window_ = c.window;
    streams_ = c.streams;
    stop_letter_ = c.letter;
    stop_file_ = c.file;
    stop_at_packet_ = c.at_packet;
    // Absolute numbers: the Send-Init 0, the first header 1, its data on.
    if (c.drop > 0) drop_once_ = {1 + c.drop};
    const int count = static_cast<int>(c.kept.size());
    std::vector<FileReport> reports = SendFiles(count, c.batch);
    ASSERT_EQ(reports.size(), c.kept.size());
    size_t offered = 0;
    for (int k = 0; k < count; ++k) {
      SCOPED_TRACE(k);
      const bool kept = c.kept[k] == 'k';
      EXPECT_EQ(reports[k].outcome == FileOutcome::kArrived, kept);
      ASSERT_LT(offered, files_.size());
      const ReceivedFile& file = files_[offered++];
      EXPECT_TRUE(file.ended);
      EXPECT_EQ(file.Kept(), kept);
      if (kept) {
        EXPECT_TRUE(file.Bytes() == contents_[k]);
      }
      // X stops the file alone: the next of the batch may go.
      if (c.kept[k] == 'd') {
        EXPECT_EQ(reports[k].failed_alone, c.letter == 'X');
      }
      // Z ends the batch's transaction; after X the next file may follow.
      if (c.batch) {
        EXPECT_EQ(batch_open_after_[k], !(c.kept[k] == 'd' && c.letter == 'Z'));
      }
    }
    EXPECT_EQ(offered, files_.size());
  }
}

// The receiver's time-out can send a refusal of the packet in flight that
// crosses it on the line: the receiver holds the packet and acknowledges it.
// Whatever goes again goes unchanged, so that nothing arrives twice.
TEST_F(FarEndTest, ARefusalThatCrossedItsPacketNeverMakesBytesArriveTwice) {
  for (int window : {1, 8}) {
    SCOPED_TRACE(window);
    StartOver();
    window_ = window;
    std::set<int> refused;
    on_data_ = [&refused](const SeenPacket& packet) {
      std::string ack = Ack(packet.sequence);
      if (packet.sequence % 3 != 0 || !refused.insert(packet.sequence).second) return ack;
      return PeerPacket('N', packet.sequence, "") + ack;
    };
    EXPECT_EQ(SendFile(), FileOutcome::kArrived);
    EXPECT_EQ(Received().size(), content_.size());
    EXPECT_TRUE(Received() == content_);
  }
}

// Every Kth acknowledgement of data lost: the window goes on with the next
// acknowledgements and sends the overtaken packets again at once; the file
// arrives whole, in a time near that of a clean line.
TEST_F(FarEndTest, AcknowledgementsLostEveryKthStillEndWholeInBoundedTime) {
  for (int window : {8, 31}) {
    StartOver();
    window_ = window;
    content_ = Content(100000);
    dir_.Write("f", content_);
    uint32_t start = line_.NowMs();
    ASSERT_EQ(engine_.SendFile({dir_.File("f"), "L.SLI"}, 19200).outcome, FileOutcome::kArrived);
    const uint32_t clean_ms = line_.NowMs() - start;
    for (int k : {2, 7, 31}) {
      SCOPED_TRACE(testing::Message() << "window " << window << ", every " << k << "th lost");
      StartOver();
      lose_every_ = k;
      data_acks_ = 0;
      content_ = Content(100000, k);
      dir_.Write("f", content_);
      start = line_.NowMs();
      EXPECT_EQ(engine_.SendFile({dir_.File("f"), "L.SLI"}, 19200).outcome, FileOutcome::kArrived);
      AnswerWrittenPackets();
      EXPECT_TRUE(files_.size() == 1 && files_[0].Bytes() == content_);
      // At most the file's last acknowledgements wait for a time-out each.
      EXPECT_LT(line_.NowMs() - start, clean_ms + 3 * 15000u);
    }
    lose_every_ = 0;
  }
}

// Cancel while a window's packets wait for their acknowledgements, or
// between the packets of a stream: the receiver is told to discard the file
// (the end of file with D, then the error), as when one packet at a time
// goes.
TEST_F(FarEndTest, ACancelWhileAWindowWaitsDiscardsTheFile) {
  for (bool streams : {false, true}) {
    SCOPED_TRACE(streams);
    StartOver();
    streams_ = streams;
    int data_seen = 0;
    uint32_t cancel_at = 0;
    auto cancel = [this] {  // as the status window's Cancel
      abort_.Cancelled = abort_.ReadAbort = abort_.WriteAbort = true;
      abort_.CancelFile = abort_.CancelBatch = abort_.StopTransfer = true;
    };
    // The window's three first packets are acknowledged, then none: the
    // Cancel comes while the full window waits. A stream is cancelled
    // after its fifth packet.
    on_data_ = [&](const SeenPacket& packet) {
      if (++data_seen == 5) streams ? cancel() : void(cancel_at = line_.NowMs() + 500);
      return data_seen <= 3 && !streams ? Ack(packet.sequence) : std::string();
    };
    line_.on_idle = [&] {
      AnswerWrittenPackets();
      if (cancel_at != 0 && line_.NowMs() >= cancel_at) {
        cancel_at = 0;
        cancel();
      }
    };
    EXPECT_EQ(SendFile(), FileOutcome::kDiscarded);
    ASSERT_EQ(files_.size(), 1u);
    EXPECT_TRUE(files_[0].ended);
    EXPECT_EQ(files_[0].end, "D");
    EXPECT_EQ(errors_.size(), 1u) << SeenTypes();
    abort_ = {};
  }
  line_.on_idle = [this] { AnswerWrittenPackets(); };
}

// The receiver's words reach the report: its error's text, and the name it
// stored the file under where that is not the name sent.
TEST_F(FarEndTest, TheReceiversErrorAndItsNameForTheFileAreTold) {
  on_data_ = [](const SeenPacket& packet) {
    return packet.sequence == 4 ? PeerPacket('E', packet.sequence, "Disk full")
                                : Ack(packet.sequence);
  };
  dir_.Write("f", Content(20000));
  FileReport report = engine_.SendFile({dir_.File("f"), "54321002.SLI"}, 19200);
  EXPECT_EQ(report.outcome, FileOutcome::kDiscarded);
  EXPECT_EQ(report.reason, "Disk full");
  EXPECT_TRUE(report.failed_alone);

  on_data_ = nullptr;
  stored_as_ = "54321002.SLI.#~1#~";  // the tildes prefixed, as in any data field
  report = engine_.SendFile({dir_.File("f"), "54321002.SLI"}, 19200);
  EXPECT_EQ(report.outcome, FileOutcome::kArrived);
  EXPECT_EQ(report.stored_as, "54321002.SLI.~1~");
  stored_as_ = "54321002.SLI";  // the name as sent tells nothing
  EXPECT_EQ(engine_.SendFile({dir_.File("f"), "54321002.SLI"}, 19200).stored_as, "");
}

}  // namespace
}  // namespace kermit
