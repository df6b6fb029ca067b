// Data packets in flight together on a network link: the receiver's window
// used and kept to, acknowledgements in any order, a lost packet sent again
// alone, refusals outside the window passed over, and streaming.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "kermit/engine.h"
#include "tests/kermit/peer_line.h"
#include "tests/support/temp_directory.h"

namespace kermit {
namespace {

using kermit_testing::PeerPacket;
using kermit_testing::SeenPacket;

class WindowTest : public kermit_testing::PeerFixture {
 protected:
  WindowTest() {
    engine_.packets().link().network = true;  // a network link
    peer_ = [this](const SeenPacket& packet) { return Answer(packet); };
  }

  // The receiver's Send-Init reply: check 1, long packets of 1000, its
  // window, and whether it streams.
  std::string PeerInit() const {
    return std::string("~/ @-#Y1~") + tochar(kCapabilityLongPackets | kCapabilityWindows) +
           tochar(window_) + tochar(1000 / 95) + tochar(1000 % 95) + "0___" +
           tochar(kWhatAmIValid | (streams_ ? kWhatAmIStreams : 0));
  }
  std::string Answer(const SeenPacket& packet) {
    switch (packet.type) {
      case 'S':
        return PeerPacket('Y', packet.sequence, PeerInit());
      case 'D': {
        int index = Absolute(packet.sequence);
        ++data_sent_[index];
        if (drop_once_.erase(index) > 0) return "";
        if (!received_.count(index)) received_[index] = Decode(packet.data);
        return on_data_ ? on_data_(packet) : (streams_ ? "" : Ack(packet.sequence));
      }
      case 'E':
      case 'Y':
        return "";
      default:
        return Ack(packet.sequence);
    }
  }
  static std::string Ack(int sequence) { return PeerPacket('Y', sequence, ""); }
  // The packet's number counted on past 63, as near the highest yet as the
  // window allows.
  int Absolute(int sequence) {
    int index = highest_ - highest_ % 64 + sequence;
    if (index > highest_ + 32) index -= 64;
    if (index < highest_ - 32) index += 64;
    highest_ = std::max(highest_, index);
    return index;
  }
  std::string Decode(const std::string& data) {
    std::string out;
    sender_->packets().DecodeData(data, [&out](uint8_t b) {
      out += static_cast<char>(b);
      return 0;
    });
    return out;
  }
  std::string Received() const {
    std::string whole;
    for (const auto& [sequence, data] : received_) whole += data;
    return whole;
  }
  // A file of about twenty data packets (sequence numbers never wrap).
  FileOutcome SendFile() {
    for (int i = 0; i < 20000; ++i) content_ += static_cast<char>((i * 37) & 0xff);
    dir_.Write("f", content_);
    FileOutcome outcome = sender_->SendFile({dir_.File("f"), "W.SLI"}, 19200).outcome;
    AnswerWrittenPackets();
    return outcome;
  }
  // For another file, as if none had gone.
  void StartOver() {
    seen_.clear();
    received_.clear();
    data_sent_.clear();
    content_.clear();
    highest_ = 0;
  }
  // The window our Send-Init asked for (0: none).
  int WindowAskedFor() const {
    for (const SeenPacket& packet : seen_)
      if (packet.type == 'S')
        return (unchar(packet.data[9]) & kCapabilityWindows) ? unchar(packet.data[10]) : 0;
    return -1;
  }
  size_t Resent() const {
    size_t count = 0;
    for (const auto& [sequence, times] : data_sent_) count += static_cast<size_t>(times - 1);
    return count;
  }

  Engine engine_{line_, abort_, progress_};
  Engine* sender_ = &engine_;
  int window_ = 8;
  bool streams_ = false;
  std::set<int> drop_once_;
  std::function<std::string(const SeenPacket&)> on_data_;
  std::map<int, std::string> received_;
  std::map<int, int> data_sent_;  // by the packet's number counted on
  int highest_ = 0;
  std::string content_;
  testing_support::TempDirectory dir_;
};

TEST_F(WindowTest, TheReceiversWindowIsFilledAndKeptTo) {
  for (int granted : {8, 1}) {
    window_ = granted;
    StartOver();
    EXPECT_EQ(SendFile(), FileOutcome::kArrived) << granted;
    EXPECT_TRUE(Received() == content_) << granted;
    EXPECT_EQ(Resent(), 0u) << granted;
    // A window of one goes as a serial line does: each packet waits.
    EXPECT_EQ(engine_.most_in_flight(), granted == 1 ? 0u : 8u) << granted;
  }
}

// The first transaction measures the round trip; the next asks for a
// window only where waiting for each acknowledgement would idle the line.
TEST_F(WindowTest, ASerialLineAsksForAWindowWhereItsRoundTripWouldIdleTheLine) {
  struct Case {
    uint32_t round_trip_ms;
    int first_asked, next_asked;
    size_t next_in_flight;
  } cases[] = {
      {5, 0, 0, 0},     // a line without delay: one packet at a time, as ever
      {300, 0, 2, 2},   // a buffering modem: 300 ms beside 520 ms a packet
      {1500, 0, 4, 4},  // a long hop
  };
  for (const Case& c : cases) {
    Engine engine{line_, abort_, progress_};  // a serial line's
    sender_ = &engine;
    reply_delay_ms_ = c.round_trip_ms;
    int asked[2];
    size_t in_flight = 0;
    for (int& window : asked) {
      StartOver();
      EXPECT_EQ(SendFile(), FileOutcome::kArrived) << c.round_trip_ms;
      EXPECT_TRUE(Received() == content_) << c.round_trip_ms;
      window = WindowAskedFor();
      in_flight = engine.most_in_flight();
    }
    EXPECT_EQ(asked[0], c.first_asked) << c.round_trip_ms;
    EXPECT_EQ(asked[1], c.next_asked) << c.round_trip_ms;
    EXPECT_EQ(in_flight, c.next_in_flight) << c.round_trip_ms;
  }
  sender_ = &engine_;
}

TEST_F(WindowTest, AcknowledgementsInAnyOrderMoveTheWindow) {
  std::vector<int> held;
  on_data_ = [&held](const SeenPacket& packet) {
    held.push_back(packet.sequence);
    if (held.size() < 4) return std::string();
    std::string acks;
    for (auto it = held.rbegin(); it != held.rend(); ++it) acks += Ack(*it);
    held.clear();
    return acks;
  };
  // The last packets (fewer than four) are acknowledged once time passes.
  int idle_with_held = 0;
  line_.on_idle = [this, &held, &idle_with_held] {
    AnswerWrittenPackets();
    idle_with_held = held.empty() ? 0 : idle_with_held + 1;
    if (idle_with_held < 3) return;
    for (int sequence : held) line_.Arrive(Ack(sequence), line_.NowMs() + 50);
    held.clear();
  };
  EXPECT_EQ(SendFile(), FileOutcome::kArrived);
  EXPECT_TRUE(Received() == content_);
  EXPECT_EQ(Resent(), 0u);
}

TEST_F(WindowTest, ALostPacketGoesAgainAloneAndNothingElseDoes) {
  drop_once_ = {7};
  on_data_ = [](const SeenPacket& packet) {
    // The receiver asks for the missing one when it sees the next.
    std::string reply = Ack(packet.sequence);
    if (packet.sequence == 8) reply += PeerPacket('N', 7, "");
    return reply;
  };
  EXPECT_EQ(SendFile(), FileOutcome::kArrived);
  EXPECT_TRUE(Received() == content_);
  EXPECT_EQ(data_sent_[7], 2);
  EXPECT_EQ(Resent(), 1u);
}

TEST_F(WindowTest, RefusalsAndAcknowledgementsOutsideTheWindowArePassedOver) {
  on_data_ = [](const SeenPacket& packet) {
    return PeerPacket('N', (packet.sequence + 20) % 64, "") +
           PeerPacket('Y', (packet.sequence + 30) % 64, "") + Ack(packet.sequence);
  };
  EXPECT_EQ(SendFile(), FileOutcome::kArrived);
  EXPECT_TRUE(Received() == content_);
  EXPECT_EQ(Resent(), 0u);
}

TEST_F(WindowTest, AStreamingReceiverGetsTheDataUnacknowledgedAndARefusalFailsTheFile) {
  streams_ = true;
  EXPECT_EQ(SendFile(), FileOutcome::kArrived);
  EXPECT_TRUE(engine_.packets().link().streaming);
  EXPECT_TRUE(Received() == content_);
  EXPECT_EQ(Resent(), 0u);

  StartOver();
  reply_delay_ms_ = 0;  // the refusal comes back while the data still go
  on_data_ = [](const SeenPacket& packet) {
    return packet.sequence == 6 ? PeerPacket('N', 5, "") : std::string();
  };
  EXPECT_EQ(SendFile(), FileOutcome::kDiscarded);
  EXPECT_EQ(Resent(), 0u);  // nothing is sent again on a link that loses nothing
}

}  // namespace
}  // namespace kermit
