// A telephone line for tests and benchmarks: two pseudo-terminals joined by a
// relay that can hold the bytes to a line speed, corrupt or drop some of them,
// and cut the line. One end is the serial device of the program under test,
// the other the device of the far end's program.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace linemodel {

// A pseudo-terminal pair in raw mode, the master non-blocking, both closed
// on exec; false when none is left.
bool OpenRawPseudoTerminal(int& master, int& slave, std::string& slave_path);

struct LineOptions {
  uint32_t bits_per_second = 0;  // 0: as fast as the relay goes; 10 bits a character
  double corrupt_rate = 0;       // chance that a byte is changed
  double drop_rate = 0;          // chance that a byte is lost
  uint32_t seed = 1;
  uint64_t cut_after_bytes = 0;  // the line is cut once the near end sent this many; 0: never
  uint32_t delay_ms = 0;         // each way, after the line's own time (a buffering modem)
};

class LineModel {
 public:
  LineModel() = default;
  ~LineModel() { Stop(); }
  LineModel(const LineModel&) = delete;
  LineModel& operator=(const LineModel&) = delete;

  bool Start(const LineOptions& options);
  void Stop();
  // Both ends go dead: the devices report a hang-up.
  void Cut();

  const std::string& near_device() const { return near_path_; }
  const std::string& far_device() const { return far_path_; }
  uint64_t bytes_corrupted() const { return corrupted_; }

 private:
  struct Direction {
    int from = -1;  // master to read
    int to = -1;    // master to write
    // When the line is free for the next byte: idle time earns no credit, so
    // a burst never runs faster than the line.
    uint64_t free_at_us = 0;
    // Bytes on their way, each block with the time it arrives.
    std::deque<std::pair<uint64_t, std::vector<uint8_t>>> delayed;
  };
  void Relay();
  // Moves at most budget bytes; the count moved.
  size_t Move(Direction& direction, size_t budget);
  size_t Budget(Direction& direction, uint64_t now_us) const;
  void Write(int to, const std::vector<uint8_t>& bytes);
  // The delayed blocks whose time has come.
  void Deliver(Direction& direction, uint64_t now_us);
  uint8_t Mangle(uint8_t byte, bool& drop);
  void CloseDevices();

  LineOptions options_;
  int near_master_ = -1, far_master_ = -1;
  int near_slave_ = -1, far_slave_ = -1;  // kept open so that a program's close is no hang-up
  std::string near_path_, far_path_;
  std::thread relay_;
  std::atomic<bool> running_{false};
  std::mt19937 random_;
  std::atomic<uint64_t> corrupted_{0};
  uint64_t sent_from_near_ = 0;
};

}  // namespace linemodel
