// A link with latency on loopback: a TCP relay that holds every byte for a
// fixed time in each direction and caps the rate, as a connection over the
// internet does, between one client and a server's port. With a cap it holds
// no more than the link does (the bytes the rate carries in one delay, and a
// router's small queue): a sender that writes faster backs up in its own
// socket, as it would on the real link.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace benchmark {

// A connection to the port on loopback; -1 when none.
// receive_buffer: the socket's own queue (0: the system's).
int ConnectToLoopback(int port, int receive_buffer = 0);
// A socket listening on loopback on a port of its own (into port); -1 when
// none.
int ListenOnLoopback(int& port);

class LatencyRelay {
 public:
  // delay: each way; bytes_per_second: each way, 0 for no cap.
  LatencyRelay(int target_port, std::chrono::milliseconds delay, uint64_t bytes_per_second);
  ~LatencyRelay();
  LatencyRelay(const LatencyRelay&) = delete;
  LatencyRelay& operator=(const LatencyRelay&) = delete;

  // Listens on a port of its own for one client; false when it cannot.
  bool Start();
  int port() const { return port_; }
  // Returns once the client came and both ends have closed.
  void Wait();
  // From the client's first packet (its first byte that marks one) to the
  // last byte handed back to it: a sender's transfer from its Send-Init to
  // the last answer, whatever its program did before; 0 before both.
  double ActiveSeconds() const;

 private:
  struct Chunk {
    std::chrono::steady_clock::time_point due;
    std::string bytes;
  };
  // One direction: what from reads is written to to, delayed and paced.
  struct Direction {
    int from = -1;
    int to = -1;
    std::mutex mutex;
    std::condition_variable ready;
    std::condition_variable room;
    std::deque<Chunk> queue;
    size_t queued = 0;  // bytes read and not yet written on
    bool ended = false;
  };
  void Serve();
  void Read(Direction& direction);
  void Write(Direction& direction);

  int target_port_;
  std::chrono::milliseconds delay_;
  uint64_t bytes_per_second_;
  size_t most_held_;  // bytes in the link at once
  int listener_ = -1;
  int port_ = 0;
  int client_ = -1;
  int server_ = -1;
  Direction up_;
  Direction down_;
  mutable std::mutex times_mutex_;
  std::optional<std::chrono::steady_clock::time_point> first_up_, last_down_;
  std::thread serving_;
  std::vector<std::thread> pumps_;
};

}  // namespace benchmark
