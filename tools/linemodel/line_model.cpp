#include "tools/linemodel/line_model.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>

namespace linemodel {
namespace {

bool OpenRawPty(int& master, int& slave, std::string& path) {
  char name[128];
  termios raw{};
  ::cfmakeraw(&raw);
  if (::openpty(&master, &slave, name, &raw, nullptr) != 0) return false;
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  ::fcntl(master, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave, F_SETFD, FD_CLOEXEC);
  path = name;
  return true;
}

uint64_t NowMicros() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

}  // namespace

bool LineModel::Start(const LineOptions& options) {
  options_ = options;
  random_.seed(options.seed);
  if (!OpenRawPty(near_master_, near_slave_, near_path_) ||
      !OpenRawPty(far_master_, far_slave_, far_path_))
    return false;
  running_ = true;
  relay_ = std::thread([this] { Relay(); });
  return true;
}

void LineModel::Stop() {
  running_ = false;
  if (relay_.joinable()) relay_.join();
  for (int* fd : {&near_master_, &far_master_, &near_slave_, &far_slave_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

void LineModel::Cut() {
  running_ = false;
  if (relay_.joinable()) relay_.join();
  // Closing the masters and our own slave handles leaves the programs' devices
  // hung up.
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
    return static_cast<uint8_t>(byte ^ (1u << (random_() % 8)));
  }
  return byte;
}

bool LineModel::Move(Direction& direction, uint64_t allowed) {
  uint8_t buffer[4096];
  size_t want = static_cast<size_t>(std::min<uint64_t>(allowed, sizeof buffer));
  if (want == 0) return false;
  ssize_t got = ::read(direction.from, buffer, want);
  if (got <= 0) return false;
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(got));
  for (ssize_t i = 0; i < got; ++i) {
    bool drop = false;
    uint8_t byte = Mangle(buffer[i], drop);
    if (!drop) out.push_back(byte);
  }
  size_t written = 0;
  while (written < out.size() && running_) {
    ssize_t put = ::write(direction.to, out.data() + written, out.size() - written);
    if (put > 0) written += static_cast<size_t>(put);
    else ::usleep(200);
  }
  direction.moved += static_cast<uint64_t>(got);
  return true;
}

void LineModel::Relay() {
  Direction outward{near_master_, far_master_};
  Direction inward{far_master_, near_master_};
  const uint64_t start = NowMicros();
  while (running_) {
    pollfd fds[2] = {{near_master_, POLLIN, 0}, {far_master_, POLLIN, 0}};
    ::poll(fds, 2, 1);
    uint64_t elapsed = NowMicros() - start;
    for (Direction* direction : {&outward, &inward}) {
      // At a line speed, a byte may leave only once its ten bits have passed.
      uint64_t allowed = options_.bits_per_second == 0
                             ? UINT64_MAX
                             : elapsed * options_.bits_per_second / 10 / 1000000;
      uint64_t budget = allowed > direction->moved ? allowed - direction->moved : 0;
      while (budget > 0 && Move(*direction, budget)) {
        budget = allowed > direction->moved ? allowed - direction->moved : 0;
      }
    }
  }
}

}  // namespace linemodel
