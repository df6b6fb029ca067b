// The one serial line of a modem delivery: blocking reads and writes that
// poll the driver and keep the status window alive between polls.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "kermit/byte_link.h"
#include "kermit/transfer_state.h"
#include "line/line_reports.h"
#include "line/line_settings.h"
#include "platform/clock.h"
#include "platform/comm_driver.h"

namespace line {

class SerialLine final : public kermit::ByteLink {
 public:
  static constexpr size_t kReadAheadSize = 200;
  static constexpr int kSilenceBudgetSeconds = 50;
  static constexpr uint32_t kStuckMs = 30000;
  static constexpr uint32_t kBreakMs = 700;
  // The longest sleep between two services of the user interface: a wait
  // sleeps in the driver until a byte comes or this passes, never in a loop
  // of short polls.
  static constexpr uint32_t kLongestSleepMs = 100;
  // The driver's transmit queue: a longer block is written in pieces.
  static constexpr size_t kTransmitQueue = 2048;

  // pump(yield) serves the status window between polls.
  SerialLine(platform::CommDriver& driver, platform::Clock& clock, kermit::AbortState& abort,
             SessionRecord& log, std::function<void(bool yield)> pump)
      : driver_(driver), clock_(clock), abort_(abort), log_(log), pump_(std::move(pump)) {}

  // True when the port is open and configured; the driver's OpenFailure
  // tells why it could not be opened.
  bool OpenPort(const LineSettings& comm);
  void ClosePort();
  // A byte 0..255, or -1 on a time-out (t seconds, clamped to 1..60), an
  // abort or a line error.
  int ReadByte(int timeout_seconds);
  // The same within ms milliseconds; a time-out here is a pause, not the
  // silence of a line that has gone dead.
  int ReadByteWithinMs(int ms);
  // The byte that comes within ms, left to be read; -1 when none comes.
  int PeekByteWithinMs(int ms);
  static int ClampedWait(int seconds) { return (seconds < 1 || seconds > 60) ? 60 : seconds; }
  // Bytes up to and including the terminator, at most max; -1 on failure.
  int ReadUntil(std::string& buffer, size_t max, int timeout_seconds, uint8_t terminator) override;
  // The count written, 0 for an empty block, -1 on failure.
  int WriteBytes(std::string_view bytes) override;
  bool WaitOutputDrained();
  // True when the line failed (it is then lost).
  bool CheckLineError(platform::CommStatus* status = nullptr);
  bool SetHandshake(bool on);
  void FlushInput() override;
  bool InputPending() override;
  void SendBreak();
  void PauseSeconds(int seconds) override;

  uint32_t NowMs() const override { return clock_.NowMs(); }
  bool line_error_latched() const { return line_error_latch_; }
  bool Lost() const override { return lost_; }
  // A hang-up talks to the modem again after a silence; an error stays.
  void ForgetLoss() { lost_ = false; }
  // The far end closed the connection, or the device went away: nothing
  // listens on the line any more, a modem least of all.
  bool Closed() const { return closed_; }
  // The far end is about to end the call (the host was told to log out):
  // its close is no failure to report, and a pause ends with it.
  void ExpectEnd() { end_expected_ = true; }
  int timeout_seconds_sum() const { return timeout_seconds_; }

 private:
  void Pump(bool yield) {
    if (pump_) pump_(yield);
  }
  // The line failed: its reads and writes fail from now on.
  void Lose() { lost_ = true; }
  int WaitForByte(uint32_t limit_ms, bool silence_counts);
  // How long the bytes queued for the line take to go, bounded to what a
  // wait between two services of the user interface may take.
  int DrainWaitMs(uint32_t queued) const;
  // False when CTS held the transmission for more than 30 seconds.
  bool WaitWhileCtsHeld();

  platform::CommDriver& driver_;
  platform::Clock& clock_;
  kermit::AbortState& abort_;
  SessionRecord& log_;
  std::function<void(bool)> pump_;

  int port_handle_ = 0;
  uint32_t line_speed_ = 1200;  // bits per second, as the port was configured
  uint8_t read_ahead_[kReadAheadSize + 1] = {};
  uint16_t read_index_ = 0;
  uint16_t fill_count_ = 0;
  bool line_error_latch_ = false;
  bool lost_ = false;     // failed or silent too long: nothing more goes
  bool closed_ = false;   // the far end closed, or the device went away
  bool network_ = false;  // a connection, not a device with a transmit queue
  bool end_expected_ = false;
  int timeout_seconds_ = 0;
};

}  // namespace line
