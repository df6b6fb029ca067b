/*
 * Lets the copies of a program that one user runs find each other through a lock file and a Unix
 * socket in a private directory. JoinInstances opens the lock file, and Decide tries to lock it,
 * which settles whether this copy is the first. The first copy hands over a block with Publish,
 * and a serving thread sends it to the copies that connect; a later copy reads it with Fetch. The
 * block passes between the caller's thread and the serving thread under a mutex.
 */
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
#include <mutex>
#include <thread>

#include "platform/file_system.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

bool SocketAddress(const std::string& path, sockaddr_un& address) {
  address = sockaddr_un{};
  address.sun_family = AF_UNIX;
  // The terminating null needs a place too: of the 108 bytes Linux gives sun_path, a path of 107
  // characters fits and one of 108 is refused rather than cut short.
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

bool PeerIsThisUser(int connection) {
  ucred peer{};
  socklen_t size = sizeof peer;
  // The user id is the one the kernel recorded for the connection, not something the peer sends; a
  // failed query counts as a stranger.
  return ::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
         peer.uid == ::getuid();
}

class UnixInstanceLink final : public InstanceLink {
 public:
  UnixInstanceLink(int lock, std::string socket_path)
      : lock_(lock), socket_path_(std::move(socket_path)) {}
  ~UnixInstanceLink() override {
    // The thread polls without a timeout, so a byte in the wake pipe has to end its wait. The
    // descriptors it uses stay open until the join.
    if (server_.joinable()) {
      char stop = 0;
      (void)!::write(wake_[1], &stop, 1);
      server_.join();
    }
    for (int fd : wake_)
      if (fd >= 0) ::close(fd);
    if (listener_ >= 0) {
      ::close(listener_);
      ::unlink(socket_path_.c_str());
    }
    // Released last: once the lock is free another copy may become first and bind the same path,
    // and the unlink above would then remove its socket.
    if (lock_ >= 0) ::close(lock_);
  }

  bool first() const override { return first_; }

  // The lock decides; a first copy then removes what a crashed one left.
  bool Decide() {
    // The kernel drops this lock when the open file is closed, after a crash as well, so a lock
    // file left on disk does not count as a running copy.
    first_ = ::flock(lock_, LOCK_EX | LOCK_NB) == 0;
    if (!first_) return true;
    sockaddr_un address;
    if (!SocketAddress(socket_path_, address)) return false;
    ::unlink(socket_path_.c_str());
    return true;
  }

  void Publish(std::string block) override {
    if (!first_) return;
    {
      std::lock_guard<std::mutex> hold(mutex_);
      block_ = std::move(block);
    }
    // Listening starts after the first block is stored, so a copy that connects early keeps trying
    // in Fetch instead of reading a block not yet set. Later calls just replace the block.
    if (!server_.joinable() && Listen()) server_ = std::thread([this] { Serve(); });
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
      // One deadline covers connecting and reading: of 500 ms, 200 spent on connecting leave 300
      // here. When it passes, what has arrived so far is returned.
      if (left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count())) <= 0) break;
      char buffer[8192];
      ssize_t got = ::read(connection, buffer, sizeof buffer);
      if (got <= 0) break;
      block.append(buffer, static_cast<size_t>(got));
    }
    ::close(connection);
    return block;
  }

 private:
  bool Listen() {
    sockaddr_un address;
    if (!SocketAddress(socket_path_, address) || ::pipe2(wake_, O_CLOEXEC) != 0) return false;
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // bind creates the socket file under the umask, so 077 keeps it to this user from the start.
    // The umask belongs to the whole process and is put back right after.
    mode_t mask = ::umask(077);
    bool bound = listener_ >= 0 &&
                 ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::umask(mask);
    return bound && ::listen(listener_, 8) == 0;
  }

  // The serving thread: each copy that connects gets the block as it is.
  void Serve() {
    for (;;) {
      pollfd waits[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      // After EINTR both revents are still 0 from their initialisation, so the loop reaches the
      // continue below and polls again.
      if (::poll(waits, 2, -1) < 0 && errno != EINTR) return;
      if (waits[1].revents != 0) return;
      if (waits[0].revents == 0) continue;
      int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) continue;
      if (PeerIsThisUser(connection)) {
        // A reader that stalls costs at most a second.
        timeval limit{1, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        std::string bytes;
        {
          // Copied under the mutex and sent without it, so a slow reader does not hold up Publish.
          std::lock_guard<std::mutex> hold(mutex_);
          bytes = block_;
        }
        for (size_t sent = 0; sent < bytes.size();) {
          ssize_t put = ::send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
          if (put <= 0) break;
          sent += static_cast<size_t>(put);
        }
      }
      ::close(connection);
    }
  }

  int lock_ = -1;
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  bool first_ = true;
  std::string socket_path_;
  std::mutex mutex_;
  std::string block_;
  std::thread server_;
};

}  // namespace

std::unique_ptr<InstanceLink> JoinInstances(const std::string& directory) {
  // The directory holds the lock and the socket: it must be ours and closed
  // to others, or another user could stand in for the first copy.
  if (!PreparePrivateDirectory(directory)) return nullptr;
  int lock = ::open((directory + "/instance.lock").c_str(),
                    O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock < 0) return nullptr;
  auto link = std::make_unique<UnixInstanceLink>(lock, directory + "/instance.socket");
  if (!link->Decide()) return nullptr;
  return link;
}

std::string UserRuntimeDirectory() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // A relative value is passed over. For user 1000 the result is /run/user/1000/tozuk when the
  // variable names /run/user/1000, and /tmp/tozuk-1000 when it is unset.
  if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/tozuk";
  return "/tmp/tozuk-" + std::to_string(::getuid());
}

}  // namespace platform
