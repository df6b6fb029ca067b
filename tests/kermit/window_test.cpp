// Data packets in flight together on a network link: the receiver's window
// used and kept to, acknowledgements in any order, a lost packet sent again
// alone, refusals outside the window passed over, and streaming.
#include <gtest/gtest.h>

#include "kermit/engine.h"
#include "tests/kermit/receiver_model.h"

namespace kermit {
namespace {

using kermit_testing::PeerPacket;
using kermit_testing::SeenPacket;

using WindowTest = kermit_testing::ReceiverFixture;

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

// A serial line slower than its setting (a modem that connected at 1200
// bit/s, set for 19200), or slow as set, with a round trip that calls for a
// window: the first transaction measures the line, and the next send
// packets that fit the receiver's wait for them and wait for a whole window
// as long as the line takes for it (the last packet's answer comes a
// packet's time after it was handed to the line). Nothing goes twice.
TEST_F(WindowTest, ASlowLinesPacketsFitTheReceiversWaitAndItsWindowsWaitLongEnough) {
  struct Case {
    const char* label;
    int set_speed;
    uint32_t round_trip_ms;
    int receivers_wait_seconds;
    bool windowed;
  } cases[] = {
      {"1200 bit/s set as 19200", 19200, 10, 15, false},
      {"1200 bit/s as set, a modem that buffers", 1200, 500, 2, true},
  };
  line_.ms_per_kilobyte = 8333;  // 1200 bit/s, ten bits a byte
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Engine engine{line_, abort_, progress_};  // a serial line's
    sender_ = &engine;
    reply_delay_ms_ = c.round_trip_ms;
    peer_timeout_seconds_ = c.receivers_wait_seconds;
    dir_.Write("header", Content(600, 1));
    ASSERT_EQ(engine.SendFile({dir_.File("header"), "H.HDR"}, c.set_speed).outcome,
              FileOutcome::kArrived);
    // A slide shows the field the line now gets; the next fills its last
    // packet as well (letters, none repeated, none prefixed).
    StartOver();
    ASSERT_EQ(SendFile(c.set_speed), FileOutcome::kArrived);
    size_t field = 0;
    for (const SeenPacket& packet : seen_)
      if (packet.type == 'D') field = std::max(field, packet.data.size());
    EXPECT_LE(field * 8333 / 1000, 6000u);  // well within the ten seconds asked
    StartOver();
    for (size_t i = 0; i < 10 * field; ++i) content_ += static_cast<char>('a' + i % 26);
    dir_.Write("letters", content_);
    EXPECT_EQ(engine.SendFile({dir_.File("letters"), "L.SLI"}, c.set_speed).outcome,
              FileOutcome::kArrived);
    AnswerWrittenPackets();
    EXPECT_TRUE(Received() == content_);
    EXPECT_EQ(Resent(), 0u);
    EXPECT_EQ(engine.most_in_flight() > 1, c.windowed);
  }
  line_.ms_per_kilobyte = 0;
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

// A packet lost on its way goes again alone when the receiver asks for it,
// whether the packets before it were acknowledged or still wait.
TEST_F(WindowTest, ALostPacketGoesAgainAloneAndNothingElseDoes) {
  struct Case {
    const char* label;
    int lost;
    bool earlier_waits;  // the window's first packet is not acknowledged yet
  } cases[] = {{"the earlier acknowledged", 7, false}, {"the first still waiting", 3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    StartOver();
    drop_once_ = {c.lost};
    on_data_ = [&c](const SeenPacket& packet) {
      // The receiver asks for the missing one when it sees the next; the
      // first data packet's acknowledgement comes only after that.
      std::string reply = packet.sequence == 2 && c.earlier_waits ? "" : Ack(packet.sequence);
      if (packet.sequence == c.lost + 1) {
        reply += PeerPacket('N', c.lost, "");
        if (c.earlier_waits) reply += Ack(2);
      }
      return reply;
    };
    EXPECT_EQ(SendFile(), FileOutcome::kArrived);
    EXPECT_TRUE(Received() == content_);
    EXPECT_EQ(data_sent_[c.lost], 2);
    EXPECT_EQ(Resent(), 1u);
  }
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
