#include "line/serial_line.h"

#include <gtest/gtest.h>

#include "kermit/engine.h"
#include "kermit/packet.h"
#include "tests/support/line_fixture.h"
#include "tests/support/temp_directory.h"

namespace line {
namespace {

class SerialLineTest : public testing_support::LineFixture {
 protected:
  // Milliseconds a read waited.
  uint32_t TimedRead(int timeout, int* result = nullptr) {
    uint32_t start = clock_.NowMs();
    int byte = line_.ReadByte(timeout);
    if (result) *result = byte;
    return clock_.NowMs() - start;
  }
};

TEST_F(SerialLineTest, TimeOutsAreClampedToOneMinute) {
  struct Case {
    int timeout;
    uint32_t waited_s;
  };
  for (const Case& c : {Case{0, 60}, Case{-5, 60}, Case{120, 60}, Case{1, 1}, Case{60, 60}}) {
    line_.ForgetLoss();  // each minute of silence loses the line
    int byte = 0;
    uint32_t waited = TimedRead(c.timeout, &byte);
    EXPECT_EQ(byte, -1);
    EXPECT_GE(waited, c.waited_s * 1000) << c.timeout;
    EXPECT_LT(waited, c.waited_s * 1000 + 50) << c.timeout;
  }
}

// The Kermit retries stop with the line's silence budget, not at their twelfth try.
TEST_F(SerialLineTest, TheSilenceBudgetEndsTheKermitRetriesEarlier) {
  kermit::FileAccess files(nullptr);
  kermit::PacketLayer packets(line_, files, abort_, progress_);
  packets.SendPacket('S', 0, packets.OurParameters());
  packets.link().read_timeout = 30;
  EXPECT_EQ(packets.NextInput(), 'a');  // second 30-second time-out: 60 > 50
  EXPECT_TRUE(line_.Lost());
}

TEST_F(SerialLineTest, TheSilenceBudgetCountsOnlyConsecutiveTimeOuts) {
  TimedRead(30);
  EXPECT_FALSE(line_.Lost());
  driver_.Arrive("x", clock_.NowMs());
  EXPECT_EQ(line_.ReadByte(30), 'x');  // data resets the budget
  TimedRead(30);
  EXPECT_FALSE(line_.Lost());
  TimedRead(30);  // 60 seconds of silence in a row
  EXPECT_TRUE(line_.Lost());
  EXPECT_EQ(line_.WriteBytes("x"), -1);  // nothing more goes either way
  EXPECT_EQ(line_.ReadByte(1), -1);
  // The line says so itself: the engine's own stop is left to the engine.
  EXPECT_FALSE(abort_.StopTransfer || abort_.ReadAbort || abort_.WriteAbort);
  EXPECT_EQ(line_.timeout_seconds_sum(), 0);

  line_.ForgetLoss();
  TimedRead(60);  // a single clamped minute exhausts it at once
  EXPECT_TRUE(line_.Lost());

  line_.ForgetLoss();
  TimedRead(25);
  TimedRead(25);  // exactly 50 seconds are within the budget
  EXPECT_FALSE(line_.Lost());
  EXPECT_EQ(line_.timeout_seconds_sum(), 50);
  TimedRead(1);  // one more is not
  EXPECT_TRUE(line_.Lost());
}

TEST_F(SerialLineTest, ReadAheadIsHandedOutEvenAfterAnAbort) {
  driver_.Arrive("abc");
  EXPECT_EQ(line_.ReadByte(5), 'a');
  abort_.ReadAbort = true;
  EXPECT_EQ(line_.ReadByte(5), 'b');
  EXPECT_EQ(line_.ReadByte(5), 'c');
  EXPECT_EQ(line_.ReadByte(5), -1);
  std::string buffer;
  abort_ = kermit::AbortState{};
  driver_.Arrive("OK\r\nmore");
  EXPECT_EQ(line_.ReadUntil(buffer, 100, 5, '\n'), 4);
  EXPECT_EQ(buffer, "OK\r\n");
  EXPECT_EQ(line_.ReadUntil(buffer, 3, 5, '\n'), 3);
  EXPECT_EQ(buffer, "mor");
}

// The host acknowledges a file's end and closes the connection at once: the
// acknowledgement read with the close counts, the file has arrived.
TEST_F(SerialLineTest, AnAcknowledgementReadTogetherWithTheCloseCounts) {
  for (size_t size : {size_t{0}, size_t{3000}}) {  // the trailer, a slide
    SCOPED_TRACE(size);
    testing_support::TempDirectory dir;
    dir.Write("f", std::string(size, 's'));
    platform::ScriptedCommDriver driver(clock_);
    SerialLine line(driver, clock_, abort_, log_, nullptr);
    ASSERT_TRUE(line.OpenPort(comm_));
    size_t scanned = 0;
    driver.on_idle = [&] {
      while (auto seen = kermit_testing::NextWrittenPacket(driver.written, scanned, 1)) {
        driver.Arrive(
            kermit_testing::PeerPacket('Y', seen->sequence, seen->type == 'S' ? "~/ @-#Y1~" : ""),
            clock_.NowMs());
        if (seen->type == 'Z') driver.HangUp();
      }
    };
    kermit::Engine engine(line, abort_, progress_);
    kermit::FileReport report = engine.SendFile({dir.File("f"), "54321099.SLI"}, 19200);
    EXPECT_EQ(report.outcome, kermit::FileOutcome::kArrived);
    EXPECT_TRUE(report.end_unacknowledged);  // nothing after it is acknowledged
    abort_ = kermit::AbortState{};
  }
}

TEST_F(SerialLineTest, ADriverErrorIsLatchedUntilThePortIsOpenedAgain) {
  driver_.error_word = platform::kCommErrorOverrun;
  EXPECT_EQ(line_.ReadByte(5), -1);
  EXPECT_EQ(log_.summary(), "Modem timed out\r\n");
  abort_ = kermit::AbortState{};  // as the hang-up clears the abort state
  EXPECT_EQ(line_.WriteBytes("ATH0\r"), -1);
  driver_.Arrive("x");
  EXPECT_EQ(line_.ReadByte(5), -1);
  EXPECT_EQ(line_.WriteBytes(""), 0);  // nothing to write succeeds even now
  line_.ClosePort();
  abort_ = kermit::AbortState{};
  ASSERT_TRUE(line_.OpenPort(comm_));
  EXPECT_EQ(line_.WriteBytes("ATH0\r"), 5);
}

// A device takes a packet into an empty transmit queue a piece at a time;
// a connection takes it whole, and a full socket is waited on for room,
// not for the line to drain at the profile's speed.
TEST_F(SerialLineTest, AConnectionTakesAPacketWholeAndWaitsForRoom) {
  const std::string packet(2052, 'p');
  ASSERT_EQ(line_.WriteBytes(packet), 2052);
  EXPECT_EQ(driver_.offered, (std::vector<size_t>{2048, 4}));

  platform::ScriptedCommDriver socket(clock_);
  SerialLine connection(socket, clock_, abort_, log_, nullptr);
  LineSettings network = comm_;
  network.PortName = "tcp:127.0.0.1:9";
  ASSERT_TRUE(connection.OpenPort(network));
  ASSERT_EQ(connection.WriteBytes(packet), 2052);
  EXPECT_EQ(socket.offered, std::vector<size_t>{2052});
  EXPECT_EQ(socket.idle_calls, 0);
  socket.transmit_capacity = 1500;  // full after one piece, until the far end reads
  socket.drain_per_ms = 10;
  socket.offered.clear();
  uint32_t start = clock_.NowMs();
  ASSERT_EQ(connection.WriteBytes(packet), 2052);
  EXPECT_EQ(socket.written.size(), 2 * 2052u);
  EXPECT_EQ(socket.offered.front(), 2052u);
  EXPECT_LT(clock_.NowMs() - start, 1000u);
}

TEST_F(SerialLineTest, CarrierLossAbortsAndOpenFailuresAreReported) {
  driver_.status.rlsd_hold = true;
  EXPECT_TRUE(line_.CheckLineError());
  EXPECT_TRUE(line_.Lost());
  driver_.status.rlsd_hold = false;

  platform::ScriptedCommDriver broken(clock_);
  broken.open_fails = true;
  SerialLine line(broken, clock_, abort_, log_, nullptr);
  EXPECT_FALSE(line.OpenPort(comm_));
  line.ClosePort();
  broken.open_fails = false;
  broken.configure_fails = true;
  EXPECT_FALSE(line.OpenPort(comm_));
  // A port that does not open is the modem channel's to tell (once, with
  // its time and the driver's reason); a failed configuration the line's.
  EXPECT_EQ(log_.summary(), "The port initialization failed\r\n");
}

TEST_F(SerialLineTest, WritesWaitForAnEmptyQueueAndGoOutInPieces) {
  driver_.drain_per_ms = 2;  // 19200 bits/s is about two bytes a millisecond
  std::string block(5000, 'k');
  uint32_t start = clock_.NowMs();
  EXPECT_EQ(line_.WriteBytes(block), 5000);
  EXPECT_EQ(driver_.written, block);
  // Three pieces of at most 2048 bytes, each queued into an empty queue.
  EXPECT_GE(clock_.NowMs() - start, 2048 / 2 + 2048 / 2);
  driver_.write_limit = 100;
  driver_.written.clear();
  EXPECT_EQ(line_.WriteBytes(std::string(250, 'p')), 250);
  EXPECT_EQ(driver_.written, std::string(250, 'p'));
}

TEST_F(SerialLineTest, AStuckQueueOrAHeldCtsFailsTheWrite) {
  driver_.status.cts_hold = true;
  EXPECT_EQ(line_.WriteBytes("x"), -1);
  driver_.status.cts_hold = false;
  driver_.drain_per_ms = 0;
  driver_.out_queue = 10;
  EXPECT_FALSE(line_.WaitOutputDrained());
  EXPECT_EQ(line_.WriteBytes("x"), -1);
  abort_.WriteAbort = true;
  EXPECT_EQ(line_.WriteBytes("x"), -1);

  // A device that takes nothing fails the write after the window, in time.
  abort_ = kermit::AbortState{};
  driver_.out_queue = 0;
  driver_.write_limit = 0;
  uint32_t start = clock_.NowMs();
  EXPECT_EQ(line_.WriteBytes("ATDT5551234\r"), -1);
  EXPECT_GE(clock_.NowMs() - start, SerialLine::kStuckMs);
  EXPECT_LT(clock_.NowMs() - start, SerialLine::kStuckMs + 100);
}

TEST_F(SerialLineTest, PausesBreaksAndCancelDuringAWait) {
  uint32_t start = clock_.NowMs();
  line_.PauseSeconds(2);
  EXPECT_GE(clock_.NowMs() - start, 2000u);
  line_.SendBreak();
  EXPECT_EQ(driver_.breaks, 1);
  EXPECT_FALSE(driver_.breaking);

  int pumps = 0;
  pump_ = [&](bool) {
    if (++pumps == 10) {  // the Cancel button, pressed inside the pump
      abort_.ReadAbort = true;
      abort_.StopTransfer = true;
    }
  };
  start = clock_.NowMs();
  EXPECT_EQ(line_.ReadByte(30), -1);
  EXPECT_LT(clock_.NowMs() - start, 1000u);
  start = clock_.NowMs();
  line_.PauseSeconds(10);
  EXPECT_LT(clock_.NowMs() - start, 1000u);
}

}  // namespace
}  // namespace line
