#include "platform/instance_link.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// The directory holds the lock and the socket: it must be ours and closed to
// others, or another user could stand in for the first copy.
bool PrepareDirectory(const std::string& directory) {
  ::mkdir(directory.c_str(), 0700);
  struct stat status {};
  if (::lstat(directory.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
      status.st_uid != ::getuid())
    return false;
  return (status.st_mode & 077) == 0 || ::chmod(directory.c_str(), 0700) == 0;
}

bool SocketAddress(const std::string& path, sockaddr_un& address) {
  address = sockaddr_un{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

bool PeerIsThisUser(int connection) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
         peer.uid == ::getuid();
}

class UnixInstanceLink final : public InstanceLink {
 public:
  UnixInstanceLink(int lock, std::string socket_path)
      : lock_(lock), socket_path_(std::move(socket_path)) {}
  ~UnixInstanceLink() override {
    if (listener_ >= 0) {
      ::close(listener_);
      ::unlink(socket_path_.c_str());
    }
    if (lock_ >= 0) ::close(lock_);
  }

  bool first() const override { return first_; }

  // The lock decides; a first copy then replaces what a crashed one left.
  bool Decide() {
    first_ = ::flock(lock_, LOCK_EX | LOCK_NB) == 0;
    if (!first_) return true;
    sockaddr_un address;
    if (!SocketAddress(socket_path_, address)) return false;
    ::unlink(socket_path_.c_str());
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    mode_t mask = ::umask(077);
    bool bound = listener_ >= 0 &&
                 ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::umask(mask);
    return bound && ::listen(listener_, 8) == 0;
  }

  std::string Fetch(int timeout_ms) override {
    sockaddr_un address;
    if (!SocketAddress(socket_path_, address)) return {};
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    int connection = -1;
    // A first copy started at the same moment may not listen yet.
    while (connection < 0 && Clock::now() < deadline) {
      connection = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (::connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(connection);
        connection = -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    std::string block;
    if (connection < 0) return block;
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      pollfd wait{connection, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count())) <= 0) break;
      char buffer[8192];
      ssize_t got = ::read(connection, buffer, sizeof buffer);
      if (got <= 0) break;
      block.append(buffer, static_cast<size_t>(got));
    }
    ::close(connection);
    return block;
  }

  void ServeWaiting(const std::function<std::string()>& block) override {
    if (listener_ < 0) return;
    for (;;) {
      int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) return;
      if (PeerIsThisUser(connection)) {
        // The block is small: a local socket's queue takes it whole, and a
        // reader that stalls costs at most a second.
        timeval limit{1, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        std::string bytes = block();
        for (size_t sent = 0; sent < bytes.size();) {
          ssize_t put = ::send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
          if (put <= 0) break;
          sent += static_cast<size_t>(put);
        }
      }
      ::close(connection);
    }
  }

 private:
  int lock_ = -1;
  int listener_ = -1;
  bool first_ = true;
  std::string socket_path_;
};

}  // namespace

std::unique_ptr<InstanceLink> JoinInstances(const std::string& directory) {
  if (!PrepareDirectory(directory)) return nullptr;
  int lock = ::open((directory + "/instance.lock").c_str(),
                    O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock < 0) return nullptr;
  auto link = std::make_unique<UnixInstanceLink>(lock, directory + "/instance.socket");
  if (!link->Decide()) return nullptr;
  return link;
}

std::string UserRuntimeDirectory() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/tozuk";
  return "/tmp/tozuk-" + std::to_string(::getuid());
}

}  // namespace platform
