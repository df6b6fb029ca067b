/*
 * Plays a serial device against a virtual clock. Scripted arrivals move into in_queue_ once they
 * are due, and Read takes them from there; Write only counts bytes into out_queue and records
 * them. Idle alone advances the clock and drains that queue, so time passes only in the waits.
 */
#include "platform/scripted/scripted_comm_driver.h"

#include <algorithm>
#include <cstring>

namespace platform {

int ScriptedCommDriver::Open(const std::string& name) {
  Close();
  port_name = name;
  // insert fails when another driver sharing the set holds the name. is_open then stays false, so
  // Close does not release that driver's port.
  if (open_fails || !ports_in_use->insert(name).second) return -1;
  is_open = true;
  return 1;
}

void ScriptedCommDriver::Close() {
  if (is_open) ports_in_use->erase(port_name);
  is_open = false;
}

bool ScriptedCommDriver::Configure(const CommConfig& wanted) {
  config = wanted;
  hardware_handshake = wanted.hardware_handshake;
  return !configure_fails;
}

void ScriptedCommDriver::Deliver() {
  // Stops at the first arrival not yet due, so arrivals must be queued in order of time.
  while (!arrivals.empty() && arrivals.front().at_ms <= clock_.NowMs()) {
    in_queue_ += arrivals.front().bytes;
    arrivals.pop_front();
  }
}

uint16_t ScriptedCommDriver::GetError(CommStatus* report) {
  Deliver();
  if (report != nullptr) {
    *report = status;
    report->in_queue = static_cast<uint32_t>(in_queue_.size());
    report->out_queue = out_queue;
  }
  uint16_t error = error_word;
  error_word = 0;
  if (hang_up_pending_) error |= kCommErrorHangUp;
  hang_up_pending_ = false;
  return error;
}

int ScriptedCommDriver::Read(uint8_t* buffer, size_t max) {
  // What had arrived before the hang-up is still read, as from a socket.
  if (!hung_up_) Deliver();
  size_t count = std::min(max, in_queue_.size());
  std::memcpy(buffer, in_queue_.data(), count);
  received_so_far += in_queue_.substr(0, count);
  in_queue_.erase(0, count);
  return static_cast<int>(count);
}

int ScriptedCommDriver::Write(const uint8_t* data, size_t count) {
  if (hung_up_) return -1;
  offered.push_back(count);
  // The test keeps the subtraction from wrapping. With capacity 64 and 60 queued, room is 4, so an
  // offer of 100 takes 4.
  size_t room = out_queue < transmit_capacity ? transmit_capacity - out_queue : 0;
  size_t taken = std::min({count, write_limit, room});
  written.append(reinterpret_cast<const char*>(data), taken);
  out_queue += static_cast<uint32_t>(taken);
  return static_cast<int>(taken);
}

void ScriptedCommDriver::Flush(bool transmit_queue) {
  if (transmit_queue) {
    out_queue = 0;
  } else {
    // Bytes already due are discarded too; later ones still arrive.
    Deliver();
    in_queue_.clear();
    ++flushes_in;
  }
}

void ScriptedCommDriver::SetBreak(bool on) {
  breaking = on;
  if (on) ++breaks;
}

void ScriptedCommDriver::Idle(int ms) {
  ++idle_calls;
  clock_.Advance(static_cast<uint32_t>(ms));
  // The product needs 64 bits: 1000000 per ms over 5000 ms exceeds 32.
  auto drained = static_cast<uint32_t>(
      std::min<uint64_t>(out_queue, uint64_t{drain_per_ms} * static_cast<uint32_t>(ms)));
  if (!status.cts_hold) out_queue -= drained;
  if (on_idle) on_idle();
}

void ScriptedCommDriver::WaitReadable(int ms) {
  Deliver();
  if (!in_queue_.empty() && !hung_up_) return;
  if (hung_up_ || ms <= 0) {
    Idle(ms);
    return;
  }
  // As poll does: the wait ends when the first byte arrives, however long
  // it was allowed to be; the peer answers what was written before it.
  if (on_idle) on_idle();
  const uint32_t end = clock_.NowMs() + static_cast<uint32_t>(ms);
  for (Deliver(); in_queue_.empty();) {
    uint32_t now = clock_.NowMs();
    // The signed difference stays right when the 32-bit clock wraps.
    if (static_cast<int32_t>(end - now) <= 0) break;
    uint32_t step = end - now;
    // Sleeps no further than the next arrival: at 100 with end 600 and bytes due at 250, the step
    // is 150.
    if (!arrivals.empty() && static_cast<int32_t>(arrivals.front().at_ms - now) > 0)
      step = std::min(step, arrivals.front().at_ms - now);
    Idle(static_cast<int>(step));
    Deliver();
  }
}

void ScriptedCommDriver::WaitWritable(int ms) {
  // Sleeps only when Write could take nothing.
  if (out_queue >= transmit_capacity || write_limit == 0 || hung_up_) Idle(ms);
}

}  // namespace platform
