#include "line/serial_line.h"

#include <algorithm>
#include <cstring>

#include "platform/port_names.h"
#include "resources/string_table.h"

namespace line {
namespace {

// How long a wait sleeps between polls of the driver and pumps of the status
// window. Reads and writes wake early when the device is ready.
constexpr int kPollMs = 2;

}  // namespace

bool SerialLine::OpenPort(const LineSettings& comm) {
  line_error_latch_ = lost_ = closed_ = end_expected_ = false;
  driver_.SetCaFile(comm.TlsCaFile);
  port_handle_ = driver_.Open(comm.PortName);
  line_speed_ = comm.LineSpeed != 0 ? comm.LineSpeed : 1200;
  network_ = platform::PortNetworkAddress(comm.PortName).has_value();
  // The caller tells the summary, with the driver's reason.
  if (port_handle_ < 0) return false;
  if (!driver_.Configure(platform::CommConfig{comm.LineSpeed, comm.HardwareHandshake})) {
    log_.AddSummaryLine(resources::kTextPortInitFailed);
    return false;
  }
  return true;
}

void SerialLine::ClosePort() {
  if (port_handle_ >= 0) {
    FlushInput();
    driver_.GetError(nullptr);
    driver_.Close();
  }
}

bool SerialLine::CheckLineError(platform::CommStatus* status) {
  platform::CommStatus local;
  if (status == nullptr) status = &local;
  if (uint16_t error = driver_.GetError(status); error != 0) {
    if (error & platform::kCommErrorHangUp) closed_ = true;
    if (!(end_expected_ && error == platform::kCommErrorHangUp)) {
      log_.AddSummaryLine(resources::kTextModemTimedOut);
      // The Part's line names the modem whatever failed: the driver says what.
      if (std::string why = driver_.LineFailure(); !why.empty())
        log_.AddSummaryLine(resources::kTextPlainReason, why);
    }
    line_error_latch_ = true;
  }
  if (line_error_latch_ || status->rlsd_hold) {
    Lose();
    return true;
  }
  return false;
}

int SerialLine::ReadByte(int timeout_seconds) {
  return WaitForByte(static_cast<uint32_t>(ClampedWait(timeout_seconds)) * 1000, true);
}

int SerialLine::ReadByteWithinMs(int ms) {
  return WaitForByte(static_cast<uint32_t>(ms < 0 ? 0 : ms), false);
}

int SerialLine::PeekByteWithinMs(int ms) {
  int byte = ReadByteWithinMs(ms);
  if (byte >= 0) --read_index_;  // every byte comes from the read-ahead
  return byte;
}

int SerialLine::WaitForByte(uint32_t limit_ms, bool silence_counts) {
  if (read_index_ < fill_count_) return read_ahead_[read_index_++];
  const uint32_t start = clock_.NowMs();
  bool looked_last = false;
  for (;;) {
    // A Cancel is seen before what arrived while the wait slept.
    if (abort_.ReadAbort || abort_.StopTransfer || lost_) return -1;
    platform::CommStatus status;
    bool failed = CheckLineError(&status);
    if (status.in_queue > 0) {
      timeout_seconds_ = 0;
      std::memset(read_ahead_, 0, sizeof read_ahead_);
      read_index_ = 0;
      int got = driver_.Read(read_ahead_, kReadAheadSize);
      fill_count_ = static_cast<uint16_t>(got > 0 ? got : 0);
      failed = CheckLineError() || failed;
      // What came before a close is the far end's last word (the
      // acknowledgement of a file before it hangs up): it is handed out
      // first, the failure (latched, the abort raised) after it.
      if (fill_count_ > 0) return read_ahead_[read_index_++];
      // Counted but not readable yet: wait like an empty poll.
    }
    if (failed) return -1;
    Pump(true);
    if (abort_.ReadAbort || abort_.StopTransfer || lost_) return -1;
    // A byte due at the very end of the wait still counts: one last look.
    uint32_t waited = clock_.NowMs() - start;
    if (waited <= limit_ms && !looked_last) {
      looked_last = waited == limit_ms;
      driver_.WaitReadable(static_cast<int>(std::min(limit_ms - waited, kLongestSleepMs)));
      continue;
    }
    if (!silence_counts) return -1;
    timeout_seconds_ += static_cast<int>(limit_ms / 1000);
    if (timeout_seconds_ > kSilenceBudgetSeconds) {
      Lose();
      timeout_seconds_ = 0;
    }
    return -1;
  }
}

int SerialLine::ReadUntil(std::string& buffer, size_t max, int timeout_seconds,
                          uint8_t terminator) {
  buffer.clear();
  while (buffer.size() < max &&
         (buffer.empty() || static_cast<uint8_t>(buffer.back()) != terminator)) {
    int byte = ReadByte(timeout_seconds);
    if (byte < 0) return -1;
    buffer += static_cast<char>(byte);
  }
  return static_cast<int>(buffer.size());
}

bool SerialLine::WaitOutputDrained() {
  uint32_t start = clock_.NowMs();
  platform::CommStatus status;
  if (CheckLineError(&status)) return false;
  uint32_t noted = status.out_queue;
  for (;;) {
    if (CheckLineError(&status)) return false;
    if (status.out_queue == 0) return true;
    if (clock_.NowMs() - start > kStuckMs) {
      if (status.out_queue == noted) return false;
      noted = status.out_queue;
      start = clock_.NowMs();
    }
    Pump(true);
    if (abort_.WriteAbort || lost_) return true;
    driver_.Idle(DrainWaitMs(status.out_queue));
  }
}

int SerialLine::DrainWaitMs(uint32_t queued) const {
  // Ten bits a byte: 8 data bits, a start and a stop bit.
  uint64_t ms = uint64_t{queued} * 10 * 1000 / line_speed_;
  return static_cast<int>(std::clamp<uint64_t>(ms, kPollMs, kLongestSleepMs));
}

bool SerialLine::WaitWhileCtsHeld() {
  uint32_t start = clock_.NowMs();
  for (;;) {
    platform::CommStatus status;
    if (CheckLineError(&status)) return false;
    if (!status.cts_hold) return true;
    if (clock_.NowMs() - start > kStuckMs) return false;
    Pump(false);
    driver_.Idle(kPollMs);
  }
}

int SerialLine::WriteBytes(std::string_view bytes) {
  if (bytes.empty()) return 0;
  if (abort_.WriteAbort || lost_) return -1;
  // A device takes each piece into an empty queue; a connection takes what
  // its socket has room for and is waited on for room, never for the line
  // to drain. Either is given 30 seconds to take some.
  const size_t piece_size = network_ ? bytes.size() : kTransmitQueue;
  const int room_wait_ms = static_cast<int>(network_ ? kLongestSleepMs : kPollMs);
  size_t total = 0;
  uint32_t progress_at = clock_.NowMs();
  while (total < bytes.size()) {
    if (!network_ && (!WaitWhileCtsHeld() || CheckLineError() || !WaitOutputDrained() ||
                      abort_.WriteAbort || lost_))
      return -1;
    std::string_view piece = bytes.substr(total, piece_size);
    int written = driver_.Write(reinterpret_cast<const uint8_t*>(piece.data()), piece.size());
    if (CheckLineError() || written < 0) return -1;
    if (written > 0) {
      total += static_cast<size_t>(written);
      progress_at = clock_.NowMs();
      continue;
    }
    if (clock_.NowMs() - progress_at > kStuckMs) return -1;
    Pump(true);
    if (abort_.WriteAbort || lost_) return -1;
    driver_.WaitWritable(room_wait_ms);
  }
  return static_cast<int>(total);
}

bool SerialLine::SetHandshake(bool on) {
  driver_.Flush(true);
  driver_.Flush(false);
  return driver_.SetHardwareHandshake(on);
}

bool SerialLine::InputPending() {
  if (read_index_ < fill_count_) return true;
  platform::CommStatus status;
  return !CheckLineError(&status) && status.in_queue > 0;
}

void SerialLine::FlushInput() {
  driver_.Flush(false);
  read_index_ = fill_count_ = 0;
}

void SerialLine::SendBreak() {
  driver_.SetBreak(true);
  uint32_t start = clock_.NowMs();
  while (clock_.NowMs() - start < kBreakMs) driver_.Idle(1);
  driver_.SetBreak(false);
}

void SerialLine::PauseSeconds(int seconds) {
  // The pauses are a modem's and a host port's, which need time to take a
  // command or turn the line around; on a connection no modem listens, and
  // every step waits for what the host says instead.
  if (network_) return;
  uint32_t start = clock_.NowMs();
  const uint32_t length = static_cast<uint32_t>(seconds < 0 ? 0 : seconds) * 1000;
  while (clock_.NowMs() - start < length) {
    Pump(true);
    if (abort_.StopTransfer || lost_) return;
    if (end_expected_ && CheckLineError()) return;  // the host has ended the call
    driver_.Idle(kPollMs);
  }
}

}  // namespace line
