// The Kermit layers' own test bed: a byte link in memory on a virtual clock,
// with a peer that answers every complete packet written to it. No serial
// line, no session, no user interface: what the engine alone does.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kermit/byte_link.h"
#include "kermit/packet.h"
#include "kermit/transfer_state.h"

namespace kermit_testing {

// A packet as a Kermit peer writes it, type-1 (or the given) check.
inline std::string PeerPacket(char type, int sequence, std::string_view data, int check = 1) {
  std::string body = {kermit::tochar(static_cast<int>(data.size()) + check + 2),
                      kermit::tochar(sequence), type};
  body += data;
  body += kermit::BlockCheck(check, body);
  return "\x01" + body + "\r";
}

struct SeenPacket {
  char type;
  int sequence;
  std::string data;
};

// The next packet this side wrote after scanned, parsed the simple way:
// mark, length, sequence, type, data (normal and extended forms, type-1
// checks for the parameters, check_in_use for the rest); scanned moves past
// it. nullopt when no whole packet follows.
inline std::optional<SeenPacket> NextWrittenPacket(const std::string& written, size_t& scanned,
                                                   int check_in_use) {
  for (;;) {
    size_t mark = written.find('\x01', scanned);
    if (mark == std::string::npos) return std::nullopt;
    size_t end = written.find('\r', mark);
    if (end == std::string::npos) return std::nullopt;
    std::string packet = written.substr(mark, end - mark);
    scanned = end + 1;
    if (packet.size() < 5) continue;
    size_t start = kermit::unchar(packet[1]) == 0 ? 7 : 4;
    int check = packet[3] == 'S' || packet[3] == 'I' ? 1 : check_in_use;
    return SeenPacket{packet[3], kermit::unchar(packet[2]),
                      packet.substr(start, packet.size() - start - check)};
  }
}

// Bytes arrive at their time; a read waits on the virtual clock for each byte
// as long as the engine asks, and a Cancel (the abort flags) ends it at once.
class MemoryLine final : public kermit::ByteLink {
 public:
  explicit MemoryLine(kermit::AbortState& abort) : abort_(abort) {}

  uint32_t NowMs() const override { return now_ms_; }
  void Arrive(const std::string& bytes, uint32_t at_ms) {
    auto later = arrivals_.begin();
    while (later != arrivals_.end() && later->at_ms <= at_ms) ++later;
    arrivals_.insert(later, {at_ms, bytes});
  }
  void Arrive(const std::string& bytes) { Arrive(bytes, now_ms_); }

  int ReadUntil(std::string& buffer, size_t max, int timeout_seconds, uint8_t terminator) override {
    buffer.clear();
    while (buffer.size() < max &&
           (buffer.empty() || static_cast<uint8_t>(buffer.back()) != terminator)) {
      int byte = ReadByte(static_cast<uint32_t>(timeout_seconds < 1 ? 1 : timeout_seconds) * 1000);
      if (byte < 0) return -1;
      buffer += static_cast<char>(byte);
    }
    return static_cast<int>(buffer.size());
  }
  int WriteBytes(std::string_view bytes) override {
    if (abort_.WriteAbort) return -1;
    if (ms_per_kilobyte == 0) {
      written += bytes;
      return static_cast<int>(bytes.size());
    }
    // As a serial line: a write waits for the bytes before it to leave,
    // then its own go out at the line's pace and reach the far end.
    while (line_free_at_ms_ > now_ms_) {
      if (abort_.WriteAbort) return -1;
      Idle(kStepMs);
    }
    line_free_at_ms_ = now_ms_ + static_cast<uint32_t>(bytes.size() * ms_per_kilobyte / 1000);
    outgoing_.push_back({line_free_at_ms_, std::string(bytes)});
    return static_cast<int>(bytes.size());
  }
  void FlushInput() override {
    Deliver();
    received_.clear();
  }
  // A look at the input lets the far end take what was written.
  bool InputPending() override {
    if (on_idle) on_idle();
    Deliver();
    return !received_.empty();
  }
  void PauseSeconds(int seconds) override {
    for (int ms = 0; ms < seconds * 1000 && !abort_.StopTransfer; ms += kStepMs) Idle(kStepMs);
  }

  // What reached the far end.
  std::string written;
  // Told whenever a read finds nothing: the peer answers what was written.
  std::function<void()> on_idle;
  // The line's pace for what is written (0: at once).
  uint32_t ms_per_kilobyte = 0;

 private:
  static constexpr uint32_t kStepMs = 10;
  struct Arrival {
    uint32_t at_ms;
    std::string bytes;
  };
  void Deliver() {
    while (!arrivals_.empty() && arrivals_.front().at_ms <= now_ms_) {
      received_ += arrivals_.front().bytes;
      arrivals_.pop_front();
    }
    while (!outgoing_.empty() && outgoing_.front().at_ms <= now_ms_) {
      written += outgoing_.front().bytes;
      outgoing_.pop_front();
    }
  }
  void Idle(uint32_t ms) {
    if (on_idle) on_idle();
    now_ms_ += ms;
    Deliver();
  }
  int ReadByte(uint32_t limit_ms) {
    Deliver();
    for (uint32_t waited = 0; received_.empty(); waited += kStepMs) {
      if (abort_.ReadAbort || abort_.StopTransfer || waited >= limit_ms) return -1;
      Idle(kStepMs);
    }
    if (abort_.ReadAbort || abort_.StopTransfer) return -1;
    auto byte = static_cast<uint8_t>(received_.front());
    received_.erase(0, 1);
    return byte;
  }

  kermit::AbortState& abort_;
  uint32_t now_ms_ = 1000;
  std::deque<Arrival> arrivals_;
  std::deque<Arrival> outgoing_;
  uint32_t line_free_at_ms_ = 0;
  std::string received_;
};

class PeerFixture : public ::testing::Test {
 protected:
  PeerFixture() {
    line_.on_idle = [this] { AnswerWrittenPackets(); };
  }

  // Every packet this side wrote, kept and answered by the peer.
  void AnswerWrittenPackets() {
    while (auto seen = NextWrittenPacket(line_.written, scanned_, check_in_use_)) {
      seen_.push_back(*seen);
      if (!peer_) continue;
      std::string reply = peer_(*seen);
      if (!reply.empty()) line_.Arrive(reply, line_.NowMs() + reply_delay_ms_);
    }
  }
  std::string SeenTypes() const {
    std::string types;
    for (const SeenPacket& packet : seen_) types += packet.type;
    return types;
  }

  kermit::AbortState abort_;
  kermit::ProgressState progress_;
  MemoryLine line_{abort_};
  std::function<std::string(const SeenPacket&)> peer_;
  std::vector<SeenPacket> seen_;
  size_t scanned_ = 0;
  int check_in_use_ = 1;
  uint32_t reply_delay_ms_ = 5;
};

}  // namespace kermit_testing
