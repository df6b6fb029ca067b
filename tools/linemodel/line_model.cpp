/*
 * Joins two raw pseudo-terminals with one relay thread that reads each master and writes to the
 * other. Start opens both pairs and launches Relay. In each round Relay delivers the delayed
 * blocks that are due, asks Budget how many bytes the line speed allows, and lets Move read,
 * mangle and then write or queue them. Stop clears running_, joins the thread and only then closes
 * the descriptors.
 */
#include "tools/linemodel/line_model.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace linemodel {
namespace {

uint64_t NowMicros() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

}  // namespace

bool OpenRawPseudoTerminal(int& master, int& slave, std::string& slave_path) {
  char name[128];
  termios raw{};
  ::cfmakeraw(&raw);
  if (::openpty(&master, &slave, name, &raw, nullptr) != 0) return false;
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  ::fcntl(master, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave, F_SETFD, FD_CLOEXEC);
  slave_path = name;
  return true;
}

bool LineModel::Start(const LineOptions& options) {
  options_ = options;
  random_.seed(options.seed);
  // When the second pair fails, the first stays open until Stop, which the destructor also calls,
  // closes it.
  if (!OpenRawPseudoTerminal(near_master_, near_slave_, near_path_) ||
      !OpenRawPseudoTerminal(far_master_, far_slave_, far_path_))
    return false;
  // Set before the thread starts, since Relay returns at once when it finds this false.
  running_ = true;
  relay_ = std::thread([this] { Relay(); });
  return true;
}

void LineModel::Stop() {
  running_ = false;
  if (relay_.joinable()) relay_.join();
  CloseDevices();
}

void LineModel::Cut() { Stop(); }

// Closing the masters and our own slave handles leaves the programs' devices
// hung up.
void LineModel::CloseDevices() {
  for (int* fd : {&near_master_, &far_master_, &near_slave_, &far_slave_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

uint8_t LineModel::Mangle(uint8_t byte, bool& drop) {
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  drop = options_.drop_rate > 0 && chance(random_) < options_.drop_rate;
  if (!drop && options_.corrupt_rate > 0 && chance(random_) < options_.corrupt_rate) {
    ++corrupted_;
    // Flipping one of the eight bits ensures a changed byte: 0x41 with bit 1 flipped becomes 0x43.
    return static_cast<uint8_t>(byte ^ (1u << (random_() % 8)));
  }
  return byte;
}

size_t LineModel::Move(Direction& direction, size_t budget) {
  uint8_t buffer[4096];
  size_t want = std::min(budget, sizeof buffer);
  if (want == 0) return 0;
  ssize_t got = ::read(direction.from, buffer, want);
  if (got <= 0) return 0;
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(got));
  for (ssize_t i = 0; i < got; ++i) {
    bool drop = false;
    uint8_t byte = Mangle(buffer[i], drop);
    if (!drop) out.push_back(byte);
  }
  // The delay is the same for every block, so the queue stays in order of arrival and Deliver need
  // look only at its front.
  if (options_.delay_ms > 0)
    direction.delayed.emplace_back(NowMicros() + options_.delay_ms * 1000ull, std::move(out));
  else
    Write(direction.to, out);
  // Dropped bytes count too, for they took up line time.
  return static_cast<size_t>(got);
}

void LineModel::Write(int to, const std::vector<uint8_t>& bytes) {
  size_t written = 0;
  // The master is non-blocking, so a full buffer is retried until the program reads; testing
  // running_ lets Stop end that wait.
  while (written < bytes.size() && running_) {
    ssize_t put = ::write(to, bytes.data() + written, bytes.size() - written);
    if (put > 0)
      written += static_cast<size_t>(put);
    else
      ::usleep(200);
  }
}

void LineModel::Deliver(Direction& direction, uint64_t now_us) {
  while (!direction.delayed.empty() && direction.delayed.front().first <= now_us) {
    Write(direction.to, direction.delayed.front().second);
    direction.delayed.pop_front();
  }
}

size_t LineModel::Budget(Direction& direction, uint64_t now_us) const {
  if (options_.bits_per_second == 0) return SIZE_MAX;
  if (now_us < direction.free_at_us) return 0;
  uint64_t per_byte_us = 10'000'000 / options_.bits_per_second;
  // A quiet line earns at most 20 ms of credit, so that the relay's own
  // delays cost no line time while idle periods give no burst.
  const uint64_t kCreditUs = 20000;
  // At 9600 bits a second a byte takes 1041 us, so a long quiet line may send 20000 / 1041 = 19
  // bytes at once. The inner min keeps the subtraction from wrapping below zero.
  direction.free_at_us = std::max(direction.free_at_us, now_us - std::min(now_us, kCreditUs));
  return static_cast<size_t>((now_us - direction.free_at_us) / per_byte_us);
}

void LineModel::Relay() {
  Direction outward{near_master_, far_master_};
  Direction inward{far_master_, near_master_};
  const uint64_t per_byte_us =
      options_.bits_per_second == 0 ? 0 : 10'000'000 / options_.bits_per_second;
  while (running_) {
    uint64_t now = NowMicros();
    for (Direction* direction : {&outward, &inward}) Deliver(*direction, now);
    pollfd fds[2];
    nfds_t count = 0;
    // A direction with no budget is left out, or its waiting input would make poll return at once,
    // round after round.
    for (Direction* direction : {&outward, &inward})
      if (Budget(*direction, now) > 0) fds[count++] = {direction->from, POLLIN, 0};
    if (count == 0) {
      ::usleep(static_cast<useconds_t>(std::max<uint64_t>(per_byte_us / 2, 50)));
      continue;
    }
    ::poll(fds, count, 1);
    // The poll may have waited, so the budgets are worked out again from the present time.
    now = NowMicros();
    for (Direction* direction : {&outward, &inward}) {
      size_t budget = Budget(*direction, now);
      if (direction == &outward && options_.cut_after_bytes > 0)
        budget = std::min<uint64_t>(budget, options_.cut_after_bytes - sent_from_near_);
      size_t moved = budget > 0 ? Move(*direction, budget) : 0;
      // Pays for the bytes moved: 19 bytes at 1041 us push the free time on by 19779 us.
      if (per_byte_us != 0) direction->free_at_us += moved * per_byte_us;
      if (direction == &outward) sent_from_near_ += moved;
    }
    // The budget above was capped at what remained, so exactly cut_after_bytes have been read from
    // the near end. Blocks still delayed are lost with the line.
    if (options_.cut_after_bytes > 0 && sent_from_near_ >= options_.cut_after_bytes) {
      running_ = false;
      CloseDevices();
    }
  }
}

}  // namespace linemodel
