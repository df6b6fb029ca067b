#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/comm_driver.h"
#include "platform/port_names.h"
#include "platform/posix/descriptor_driver.h"
#include "platform/posix/tls_session.h"

namespace platform {
namespace {

// A host that neither accepts nor refuses within this time counts as a port
// that cannot be opened.
constexpr int kConnectTimeoutMs = 10000;

int ConnectTo(const NetworkAddress& address, std::string& reason) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (int error = ::getaddrinfo(address.host.c_str(), address.port.c_str(), &hints, &found);
      error != 0) {
    reason = ::gai_strerror(error);
    return -1;
  }
  int last_error = 0;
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
      if (error != 0) errno = error;
    }
    if (result != 0) {
      last_error = errno;
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(found);
  if (fd < 0) reason = std::strerror(last_error != 0 ? last_error : ECONNREFUSED);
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

// How a connection ended, from the error of the call that found it (0: its
// orderly end).
std::string EndOfConnection(int error) {
  if (error == 0 || error == EPIPE) return "the connection was closed by the host";
  if (error == ECONNRESET) return "the connection was reset";
  return std::string("the connection failed: ") + std::strerror(error);
}

class SocketDriver final : public DescriptorDriver {
 public:
  ~SocketDriver() override { Close(); }

  int Open(const std::string& port_name) override {
    Close();
    failure_.clear();
    auto address = PortNetworkAddress(port_name);
    if (!address) return -1;
    int fd = ConnectTo(*address, failure_);
    if (fd >= 0 && address->tls) {
      // Never a silent fallback to the clear: a connection that is not
      // private and verified is no connection.
      tls_ = TlsSession::Connect(fd, address->host, ca_file_, kConnectTimeoutMs, failure_);
      if (!tls_) {
        ::close(fd);
        fd = -1;
      }
    }
    Adopt(fd);
    return fd_;
  }
  void SetCaFile(const std::string& path) override { ca_file_ = path; }
  std::string OpenFailure() const override { return failure_; }
  void WaitReadable(int ms) override {
    if (tls_ && tls_->Pending() > 0) return;
    DescriptorDriver::WaitReadable(ms);
  }

  // The speed is the network's business.
  bool Configure(const CommConfig&) override { return fd_ >= 0; }
  bool SetHardwareHandshake(bool) override { return fd_ >= 0; }

  // One look at the connection where nothing but its errors is asked (a
  // line checks between every step), the queues counted only where asked.
  uint16_t GetError(CommStatus* status) override {
    if (fd_ < 0) return 0;
    pollfd probe{fd_, POLLRDHUP, 0};
    const bool ending =
        ::poll(&probe, 1, 0) > 0 && (probe.revents & (POLLHUP | POLLERR | POLLRDHUP));
    if (status == nullptr && !ending) return TakeError();
    CommStatus counted;
    int queued = 0;
    if (::ioctl(fd_, FIONREAD, &queued) == 0) counted.in_queue = static_cast<uint32_t>(queued);
    if (tls_) counted.in_queue += static_cast<uint32_t>(tls_->Pending());
    // A connection's transmit queue is what it has not sent yet: bytes
    // sent and waiting for the peer's acknowledgement (a delayed one takes
    // 40 ms) are on their way.
    if (status != nullptr && ::ioctl(fd_, SIOCOUTQNSD, &queued) == 0)
      counted.out_queue = static_cast<uint32_t>(queued);
    // At the end of the connection poll says readable for ever: the end is
    // the end once nothing is left unread. A reset waits as the socket's
    // error; without one the peer closed.
    if (ending && counted.in_queue == 0) {
      int error = 0;
      socklen_t length = sizeof error;
      ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length);
      NoteHangUp(EndOfConnection(error));
    }
    if (status != nullptr) *status = counted;
    return TakeError();
  }

  int Read(uint8_t* buffer, size_t max) override {
    if (fd_ < 0) return 0;
    if (tls_) {
      int got = tls_->Read(buffer, max);
      if (got < 0) NoteHangUp(EndOfConnection(errno));
      return got > 0 ? got : 0;
    }
    ssize_t got = ::recv(fd_, buffer, max, MSG_DONTWAIT);
    if (got > 0) return static_cast<int>(got);
    // Unlike a terminal, an empty read is the peer's end of the connection.
    if (got == 0) NoteHangUp(EndOfConnection(0));
    if (got < 0 && errno != EAGAIN && errno != EINTR) NoteHangUp(EndOfConnection(errno));
    return 0;
  }

  int Write(const uint8_t* data, size_t count) override {
    if (fd_ < 0) return -1;
    if (tls_) {
      int put = tls_->Write(data, count);
      if (put < 0) NoteHangUp(EndOfConnection(errno));
      return put;
    }
    ssize_t written = ::send(fd_, data, count, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (written >= 0) return static_cast<int>(written);
    if (errno == EAGAIN || errno == EINTR) return 0;
    NoteHangUp(EndOfConnection(errno));
    return -1;
  }

  // What is queued for sending is the kernel's; only the input can be dropped.
  void Flush(bool transmit_queue) override {
    uint8_t discard[512];
    if (fd_ < 0 || transmit_queue) return;
    if (tls_) {
      while (tls_->Read(discard, sizeof discard) > 0) {
      }
      return;
    }
    ssize_t got;
    while ((got = ::recv(fd_, discard, sizeof discard, MSG_DONTWAIT)) > 0) {
    }
    if (got == 0) NoteHangUp(EndOfConnection(0));
  }

  void SetBreak(bool) override {}

  void Close() override {
    tls_.reset();
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
  }

 private:
  std::unique_ptr<TlsSession> tls_;
  std::string ca_file_;
  std::string failure_;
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
  void SetCaFile(const std::string& path) override { socket_->SetCaFile(path); }
  std::string OpenFailure() const override { return active_->OpenFailure(); }
  std::string LineFailure() const override { return active_->LineFailure(); }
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
