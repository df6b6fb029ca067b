#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/comm_driver.h"
#include "platform/port_names.h"

namespace platform {

// In a file of its own: the kernel's termios2 header clashes with <termios.h>.
bool SetCustomSpeed(int fd, uint32_t speed);

namespace {

speed_t StandardSpeed(uint32_t speed) {
  switch (speed) {
    case 300:
      return B300;
    case 600:
      return B600;
    case 1200:
      return B1200;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    default:
      return 0;
  }
}

class TermiosDriver final : public CommDriver {
 public:
  ~TermiosDriver() override { Close(); }

  int Open(const std::string& port_name) override {
    Close();
    auto device = PortDevicePath(port_name);
    if (!device) return -1;
    fd_ = ::open(device->c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    pending_error_ = 0;
    return fd_;
  }

  bool Configure(const CommConfig& config) override {
    termios settings{};
    if (fd_ < 0 || ::tcgetattr(fd_, &settings) != 0) return false;
    ::cfmakeraw(&settings);
    settings.c_cflag |= CREAD | CLOCAL | CS8;
    settings.c_cflag &= ~(PARENB | CSTOPB);
    settings.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (config.hardware_handshake)
      settings.c_cflag |= CRTSCTS;
    else
      settings.c_cflag &= ~CRTSCTS;
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    speed_t standard = StandardSpeed(config.speed);
    if (standard != 0) ::cfsetspeed(&settings, standard);
    if (::tcsetattr(fd_, TCSANOW, &settings) != 0) return false;
    handshake_ = config.hardware_handshake;
    if (standard == 0 && !SetCustomSpeed(fd_, config.speed)) return false;
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd_, TIOCMBIS, &lines);  // a pseudo-terminal has no modem lines
    return true;
  }

  bool SetHardwareHandshake(bool on) override {
    termios settings{};
    if (fd_ < 0 || ::tcgetattr(fd_, &settings) != 0) return false;
    if (on)
      settings.c_cflag |= CRTSCTS;
    else
      settings.c_cflag &= ~CRTSCTS;
    handshake_ = on;
    return ::tcsetattr(fd_, TCSANOW, &settings) == 0;
  }

  uint16_t GetError(CommStatus* status) override {
    if (fd_ < 0) return 0;
    pollfd probe{fd_, 0, 0};
    if (::poll(&probe, 1, 0) > 0 && (probe.revents & (POLLHUP | POLLERR)) &&
        !(probe.revents & POLLIN))
      pending_error_ |= kCommErrorHangUp;
    if (status != nullptr) {
      int queued = 0;
      *status = CommStatus{};
      if (::ioctl(fd_, FIONREAD, &queued) == 0) status->in_queue = static_cast<uint32_t>(queued);
      if (::ioctl(fd_, TIOCOUTQ, &queued) == 0) status->out_queue = static_cast<uint32_t>(queued);
      int lines = 0;
      // A pseudo-terminal reports no modem lines: it counts as lines up.
      if (::ioctl(fd_, TIOCMGET, &lines) == 0) {
        status->cts_hold = handshake_ && !(lines & TIOCM_CTS) && status->out_queue > 0;
      }
    }
    uint16_t error = pending_error_;
    pending_error_ = 0;
    return error;
  }

  int Read(uint8_t* buffer, size_t max) override {
    if (fd_ < 0) return 0;
    ssize_t got = ::read(fd_, buffer, max);
    if (got > 0) return static_cast<int>(got);
    if (got == 0 || (errno != EAGAIN && errno != EINTR)) pending_error_ |= kCommErrorHangUp;
    return 0;
  }

  int Write(const uint8_t* data, size_t count) override {
    if (fd_ < 0) return -1;
    ssize_t written = ::write(fd_, data, count);
    if (written >= 0) return static_cast<int>(written);
    if (errno == EAGAIN || errno == EINTR) return 0;
    pending_error_ |= kCommErrorHangUp;
    return -1;
  }

  void Flush(bool transmit_queue) override {
    if (fd_ >= 0) ::tcflush(fd_, transmit_queue ? TCOFLUSH : TCIFLUSH);
  }

  void SetBreak(bool on) override {
    if (fd_ >= 0) ::ioctl(fd_, on ? TIOCSBRK : TIOCCBRK);
  }

  void Close() override {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  void Idle(int ms) override {
    if (fd_ < 0) {
      ::usleep(static_cast<useconds_t>(ms) * 1000);
      return;
    }
    pollfd wait{fd_, POLLIN, 0};
    ::poll(&wait, 1, ms);
  }

 private:
  int fd_ = -1;
  bool handshake_ = false;
  uint16_t pending_error_ = 0;
};

}  // namespace

std::unique_ptr<CommDriver> MakeTermiosDriver() { return std::make_unique<TermiosDriver>(); }

}  // namespace platform
