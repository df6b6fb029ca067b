#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/comm_driver.h"
#include "platform/port_names.h"
#include "platform/posix/descriptor_driver.h"

namespace platform {
namespace {

// A host that neither accepts nor refuses within this time counts as a port
// that cannot be opened.
constexpr int kConnectTimeoutMs = 10000;

int ConnectTo(const NetworkAddress& address) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(address.host.c_str(), address.port.c_str(), &hints, &found) != 0) return -1;
  int fd = -1;
  for (addrinfo* candidate = found; candidate != nullptr && fd < 0;
       candidate = candidate->ai_next) {
    fd = ::socket(candidate->ai_family, candidate->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                  candidate->ai_protocol);
    if (fd < 0) continue;
    int result = ::connect(fd, candidate->ai_addr, candidate->ai_addrlen);
    if (result != 0 && errno == EINPROGRESS) {
      pollfd wait{fd, POLLOUT, 0};
      int error = ETIMEDOUT;
      socklen_t size = sizeof error;
      if (::poll(&wait, 1, kConnectTimeoutMs) == 1)
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
      result = error == 0 ? 0 : -1;
    }
    if (result != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(found);
  if (fd >= 0) {
    int yes = 1;  // a modem line has no Nagle delay either
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    // A transmit queue of a serial port's size: what the line counts as
    // written has nearly left, and a Cancel is not followed by a long tail.
    int queue = 16384;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &queue, sizeof queue);
  }
  return fd;
}

class SocketDriver final : public DescriptorDriver {
 public:
  ~SocketDriver() override { Close(); }

  int Open(const std::string& port_name) override {
    Close();
    auto address = PortNetworkAddress(port_name);
    if (!address) return -1;
    Adopt(ConnectTo(*address));
    return fd_;
  }

  // The speed is the network's business.
  bool Configure(const CommConfig&) override { return fd_ >= 0; }
  bool SetHardwareHandshake(bool) override { return fd_ >= 0; }

  uint16_t GetError(CommStatus* status) override {
    if (fd_ < 0) return 0;
    ProbeHangUp(POLLRDHUP);
    if (status != nullptr) CountQueues(*status);
    return TakeError();
  }

  int Read(uint8_t* buffer, size_t max) override {
    if (fd_ < 0) return 0;
    ssize_t got = ::recv(fd_, buffer, max, MSG_DONTWAIT);
    if (got > 0) return static_cast<int>(got);
    // Unlike a terminal, an empty read is the peer's end of the connection.
    if (got == 0 || (errno != EAGAIN && errno != EINTR)) NoteHangUp();
    return 0;
  }

  int Write(const uint8_t* data, size_t count) override {
    if (fd_ < 0) return -1;
    ssize_t written = ::send(fd_, data, count, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (written >= 0) return static_cast<int>(written);
    if (errno == EAGAIN || errno == EINTR) return 0;
    NoteHangUp();
    return -1;
  }

  // What is queued for sending is the kernel's; only the input can be dropped.
  void Flush(bool transmit_queue) override {
    uint8_t discard[512];
    if (fd_ < 0 || transmit_queue) return;
    while (::recv(fd_, discard, sizeof discard, MSG_DONTWAIT) > 0) {
    }
  }

  void SetBreak(bool) override {}

  void Close() override {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
  }
};

// Hands each call to the driver that the port name of the last Open chose.
class SystemCommDriver final : public CommDriver {
 public:
  int Open(const std::string& port_name) override {
    active_->Close();
    active_ = PortNetworkAddress(port_name) ? socket_.get() : termios_.get();
    return active_->Open(port_name);
  }
  bool Configure(const CommConfig& config) override { return active_->Configure(config); }
  bool SetHardwareHandshake(bool on) override { return active_->SetHardwareHandshake(on); }
  uint16_t GetError(CommStatus* status) override { return active_->GetError(status); }
  int Read(uint8_t* buffer, size_t max) override { return active_->Read(buffer, max); }
  int Write(const uint8_t* data, size_t count) override { return active_->Write(data, count); }
  void Flush(bool transmit_queue) override { active_->Flush(transmit_queue); }
  void SetBreak(bool on) override { active_->SetBreak(on); }
  void Close() override { active_->Close(); }
  void Idle(int ms) override { active_->Idle(ms); }
  void WaitReadable(int ms) override { active_->WaitReadable(ms); }
  void WaitWritable(int ms) override { active_->WaitWritable(ms); }

 private:
  std::unique_ptr<CommDriver> termios_ = MakeTermiosDriver();
  std::unique_ptr<CommDriver> socket_ = MakeSocketDriver();
  CommDriver* active_ = termios_.get();
};

}  // namespace

std::unique_ptr<CommDriver> MakeSocketDriver() { return std::make_unique<SocketDriver>(); }
std::unique_ptr<CommDriver> MakeSystemCommDriver() { return std::make_unique<SystemCommDriver>(); }

}  // namespace platform
