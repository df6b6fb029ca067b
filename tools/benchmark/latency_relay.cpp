/*
 * Relays one TCP connection through two queues, one for each direction, so that bytes come out
 * late and at a limited rate. Start opens the listener and a thread that accepts the client,
 * connects to the target and then starts four pumps. In each direction Read stamps what it gets
 * with a due time and queues it, and Write sleeps until that time before passing it on. The two
 * share a Direction under its mutex: ready wakes the writer, room wakes the reader. Start comes
 * first, then Wait or the destructor, which join the threads.
 */
#include "tools/benchmark/latency_relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace benchmark {

namespace {

// What a router queues beside the bytes on the wire.
constexpr size_t kRouterQueue = 16384;
constexpr char kPacketMark = 0x01;  // Kermit's start of packet

// Does nothing for a failed socket, so callers can check the descriptor later; 0 bytes keeps the
// system's size.
void SetReceiveBuffer(int fd, int bytes) {
  if (fd >= 0 && bytes > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
}

}  // namespace

int ConnectToLoopback(int port, int receive_buffer) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Set before connect, because TCP agrees on its window scaling in the handshake.
  SetReceiveBuffer(fd, receive_buffer);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
    return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

int ListenOnLoopback(int& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port in address is still 0, so bind picks a free one and getsockname tells which.
  if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
      ::listen(fd, 1) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
    return fd;
  }
  if (fd >= 0) ::close(fd);
  return -1;
}

namespace {

// Without this, small writes could wait for earlier acknowledgements and add a delay of their own
// to the one asked for.
void NoDelay(int fd) {
  int yes = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
}

}  // namespace

// The limit is rate times delay plus the router's queue: 1000000 bytes per second at 50 ms gives
// 50000 + 16384 = 66384 bytes. Without a cap nothing limits the queue.
LatencyRelay::LatencyRelay(int target_port, std::chrono::milliseconds delay,
                           uint64_t bytes_per_second)
    : target_port_(target_port),
      delay_(delay),
      bytes_per_second_(bytes_per_second),
      most_held_(bytes_per_second == 0
                     ? SIZE_MAX
                     : static_cast<size_t>(bytes_per_second * static_cast<uint64_t>(delay.count()) /
                                           1000) +
                           kRouterQueue) {}

void LatencyRelay::Wait() {
  // Serve fills pumps_, so it has to end before the vector is walked.
  if (serving_.joinable()) serving_.join();
  for (std::thread& pump : pumps_)
    if (pump.joinable()) pump.join();
}

LatencyRelay::~LatencyRelay() {
  // Shutting a socket down wakes a thread blocked on it. Closing waits until all threads are
  // joined, so that no thread uses a descriptor number the system has given out again.
  if (listener_ >= 0) ::shutdown(listener_, SHUT_RDWR);
  if (serving_.joinable()) serving_.join();
  for (int fd : {client_, server_})
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
  for (Direction* direction : {&up_, &down_}) {
    // Changed under the mutex, so a pump between testing its condition and falling asleep can't
    // miss the wake-up.
    std::lock_guard lock(direction->mutex);
    direction->ended = true;
    direction->ready.notify_all();
    direction->room.notify_all();
  }
  for (std::thread& pump : pumps_)
    if (pump.joinable()) pump.join();
  for (int fd : {listener_, client_, server_})
    if (fd >= 0) ::close(fd);
}

double LatencyRelay::ActiveSeconds() const {
  std::lock_guard times(times_mutex_);
  // Bytes can come down before the client's first packet goes up; a last_down_ older than
  // first_up_ counts as no transfer.
  if (!first_up_ || !last_down_ || *last_down_ < *first_up_) return 0;
  return std::chrono::duration<double>(*last_down_ - *first_up_).count();
}

bool LatencyRelay::Start() {
  listener_ = ListenOnLoopback(port_);
  if (listener_ < 0) return false;
  // The kernel's own queues would hold megabytes the link never could.
  if (bytes_per_second_ > 0) SetReceiveBuffer(listener_, static_cast<int>(kRouterQueue));
  serving_ = std::thread([this] { Serve(); });
  return true;
}

void LatencyRelay::Serve() {
  client_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  if (client_ < 0) return;
  server_ =
      ConnectToLoopback(target_port_, bytes_per_second_ > 0 ? static_cast<int>(kRouterQueue) : 0);
  if (server_ < 0) return;
  NoDelay(client_);
  NoDelay(server_);
  // Both ends are set before the pumps start, so these read them without a lock.
  up_.from = down_.to = client_;
  up_.to = down_.from = server_;
  for (Direction* direction : {&up_, &down_}) {
    pumps_.emplace_back([this, direction] { Read(*direction); });
    pumps_.emplace_back([this, direction] { Write(*direction); });
  }
}

void LatencyRelay::Read(Direction& direction) {
  char buffer[16384];
  for (;;) {
    {
      // A full link reads nothing more: the sender's socket fills instead.
      std::unique_lock lock(direction.mutex);
      // The test comes before the read, so queued can pass the limit by less than one buffer. The
      // lock is dropped while reading, or the writer could not drain the queue meanwhile.
      direction.room.wait(lock, [&] { return direction.queued < most_held_ || direction.ended; });
      if (direction.ended) return;
    }
    ssize_t got = ::read(direction.from, buffer, sizeof buffer);
    std::lock_guard lock(direction.mutex);
    if (got <= 0) {
      direction.ended = true;
      direction.ready.notify_all();
      return;
    }
    direction.queued += static_cast<size_t>(got);
    if (&direction == &up_) {
      std::lock_guard times(times_mutex_);
      // A packet's mark: what came before it (the Kermit program's command
      // line for a remote Kermit, say) is no part of the transfer.
      if (!first_up_ && std::memchr(buffer, kPacketMark, static_cast<size_t>(got)))
        first_up_ = std::chrono::steady_clock::now();
    }
    direction.queue.push_back(
        {std::chrono::steady_clock::now() + delay_, std::string(buffer, static_cast<size_t>(got))});
    direction.ready.notify_all();
  }
}

void LatencyRelay::Write(Direction& direction) {
  // Paced: each chunk leaves no sooner than the cap lets the one before end.
  auto line_free = std::chrono::steady_clock::now();
  for (;;) {
    Chunk chunk;
    {
      std::unique_lock lock(direction.mutex);
      direction.ready.wait(lock, [&] { return !direction.queue.empty() || direction.ended; });
      // Empty here means ended as well: chunks queued before the end are still delivered, and only
      // then is the end passed on.
      if (direction.queue.empty()) break;
      chunk = std::move(direction.queue.front());
      direction.queue.pop_front();
    }
    // The later time wins, so an idle line saves up no credit. At 1000000 bytes per second a chunk
    // of 16384 keeps the line busy for 16384 microseconds.
    auto start = std::max(chunk.due, line_free);
    std::this_thread::sleep_until(start);
    if (bytes_per_second_ > 0)
      line_free =
          start + std::chrono::microseconds(chunk.bytes.size() * 1000000 / bytes_per_second_);
    for (size_t sent = 0; sent < chunk.bytes.size();) {
      ssize_t put = ::write(direction.to, chunk.bytes.data() + sent, chunk.bytes.size() - sent);
      if (put <= 0) return;
      sent += static_cast<size_t>(put);
    }
    if (&direction == &down_) {
      std::lock_guard times(times_mutex_);
      last_down_ = std::chrono::steady_clock::now();
    }
    std::lock_guard lock(direction.mutex);
    // Counted down only after the write, so a chunk waiting for its due time still takes up room.
    direction.queued -= chunk.bytes.size();
    direction.room.notify_all();
  }
  ::shutdown(direction.to, SHUT_WR);
}

}  // namespace benchmark
