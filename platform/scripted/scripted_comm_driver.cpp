#include "platform/scripted/scripted_comm_driver.h"

#include <algorithm>
#include <cstring>

namespace platform {

int ScriptedCommDriver::Open(const std::string& name) {
  port_name = name;
  if (open_fails) return -1;
  is_open = true;
  return 1;
}

bool ScriptedCommDriver::Configure(const CommConfig& wanted) {
  config = wanted;
  hardware_handshake = wanted.hardware_handshake;
  return !configure_fails;
}

void ScriptedCommDriver::Deliver() {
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
  return error;
}

int ScriptedCommDriver::Read(uint8_t* buffer, size_t max) {
  Deliver();
  size_t count = std::min(max, in_queue_.size());
  std::memcpy(buffer, in_queue_.data(), count);
  received_so_far += in_queue_.substr(0, count);
  in_queue_.erase(0, count);
  return static_cast<int>(count);
}

int ScriptedCommDriver::Write(const uint8_t* data, size_t count) {
  size_t taken = std::min(count, write_limit);
  written.append(reinterpret_cast<const char*>(data), taken);
  out_queue += static_cast<uint32_t>(taken);
  return static_cast<int>(taken);
}

void ScriptedCommDriver::Flush(bool transmit_queue) {
  if (transmit_queue) {
    out_queue = 0;
  } else {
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
  clock_.Advance(static_cast<uint32_t>(ms));
  auto drained = static_cast<uint32_t>(
      std::min<uint64_t>(out_queue, uint64_t{drain_per_ms} * static_cast<uint32_t>(ms)));
  if (!status.cts_hold) out_queue -= drained;
  if (on_idle) on_idle();
}

}  // namespace platform
