// A serial device in memory for tests: what arrives is queued by the test,
// what is written is recorded, modem lines and error words are set by hand,
// and every wait that sleeps moves the virtual clock on. It behaves like a
// device where the line relies on it: a full transmit queue refuses bytes, a
// wait for input returns at once while input is pending, an error and a
// hang-up are reported once, and a port in use cannot be opened again.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/comm_driver.h"

namespace platform {

class ScriptedCommDriver final : public CommDriver {
 public:
  explicit ScriptedCommDriver(VirtualClock& clock) : clock_(clock) {}

  // Bytes that arrive once the virtual clock reaches at_ms.
  void Arrive(std::string bytes, uint32_t at_ms = 0) {
    arrivals.push_back({at_ms, std::move(bytes)});
  }
  // Forgets what was to arrive (a test's next case).
  void DropArrivals() { arrivals.clear(); }
  // Called at every idle wait, after the clock moved (a peer that answers).
  std::function<void()> on_idle;

  bool open_fails = false;
  bool configure_fails = false;
  uint16_t error_word = 0;  // reported once, then cleared
  CommStatus status;        // cts_hold and rlsd_hold as the test sets them
  // How many queued bytes leave the transmit queue per idle millisecond.
  uint32_t drain_per_ms = 1000000;
  // At most this many bytes are taken by one Write call.
  size_t write_limit = static_cast<size_t>(-1);
  // Bytes the transmit queue holds; a full queue takes nothing.
  uint32_t transmit_capacity = 1u << 20;
  // Ports open on the same "machine": drivers that share it cannot open the
  // same name twice.
  std::shared_ptr<std::set<std::string>> ports_in_use = std::make_shared<std::set<std::string>>();
  // The far end went away: reported once, then reads find nothing more
  // than what had arrived, and writes fail.
  void HangUp() {
    hung_up_ = true;
    hang_up_pending_ = true;
  }
  int idle_calls = 0;  // waits that slept

  std::string written;
  std::vector<size_t> offered;  // the count each Write call was offered
  std::string received_so_far;  // what the program has read
  uint32_t out_queue = 0;
  bool is_open = false;
  bool breaking = false;
  int breaks = 0;
  int flushes_in = 0;
  bool hardware_handshake = false;

  int Open(const std::string& port_name) override;
  bool Configure(const CommConfig& config) override;
  bool SetHardwareHandshake(bool on) override {
    hardware_handshake = on;
    return true;
  }
  uint16_t GetError(CommStatus* report) override;
  int Read(uint8_t* buffer, size_t max) override;
  int Write(const uint8_t* data, size_t count) override;
  void Flush(bool transmit_queue) override;
  void SetBreak(bool on) override;
  void Close() override;
  void Idle(int ms) override;
  void WaitReadable(int ms) override;
  void WaitWritable(int ms) override;

  std::string port_name;
  CommConfig config;

 private:
  struct Arrival {
    uint32_t at_ms;
    std::string bytes;
  };
  void Deliver();

  VirtualClock& clock_;
  std::deque<Arrival> arrivals;
  std::string in_queue_;
  bool hung_up_ = false;
  bool hang_up_pending_ = false;
};

}  // namespace platform
