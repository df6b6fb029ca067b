#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/comm_driver.h"
#include "platform/port_names.h"
#include "platform/posix/descriptor_driver.h"
#include "platform/posix/port_lock.h"

namespace platform {

// In a file of its own: the kernel's termios2 header clashes with <termios.h>.
bool SetCustomSpeed(int fd, uint32_t speed);

uint16_t CommErrorFromCounters(const PortCounters& before, const PortCounters& after) {
  uint16_t error = 0;
  if (after.overrun != before.overrun || after.buffer_overrun != before.buffer_overrun)
    error |= kCommErrorOverrun;
  if (after.parity != before.parity) error |= kCommErrorParity;
  if (after.frame != before.frame) error |= kCommErrorFrame;
  if (after.breaks != before.breaks) error |= kCommErrorBreak;
  return error;
}

namespace {

// A device that fails or whose far end went (a modem's, a pseudo-terminal's).
const std::string kLineWentDead = "the line went dead";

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

// The port's error counters; nullopt for a device without them (a
// pseudo-terminal).
std::optional<PortCounters> ReadCounters(int fd) {
  serial_icounter_struct counts{};
  if (::ioctl(fd, TIOCGICOUNT, &counts) != 0) return std::nullopt;
  return PortCounters{static_cast<uint32_t>(counts.overrun),
                      static_cast<uint32_t>(counts.buf_overrun),
                      static_cast<uint32_t>(counts.parity), static_cast<uint32_t>(counts.frame),
                      static_cast<uint32_t>(counts.brk)};
}

class TermiosDriver final : public DescriptorDriver {
 public:
  ~TermiosDriver() override { Close(); }

  int Open(const std::string& port_name) override {
    Close();
    failure_.clear();
    auto device = PortDevicePath(port_name);
    if (!device) {
      failure_ = "not a port name (COM1:, COM2:, ... or a device path)";
      return -1;
    }
    if (!lock_.Take(*device, failure_)) return -1;
    int fd = ::open(device->c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Refuse(errno);
    // TIOCEXCL keeps other programs out (root passes it); the lock also
    // keeps out a second copy of this program run by root.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      return Refuse(EBUSY);
    }
    if (::tcgetattr(fd, &found_) != 0) {
      int error = errno;
      ::close(fd);
      return Refuse(error);
    }
    ::ioctl(fd, TIOCEXCL);
    Adopt(fd);
    carrier_seen_ = false;
    counters_ = ReadCounters(fd_);
    return fd_;
  }

  bool Configure(const CommConfig& config) override {
    termios settings = found_;
    if (fd_ < 0) return false;
    ::cfmakeraw(&settings);
    // CLOCAL: a missing carrier must not block the modem's commands; a
    // dropped carrier is seen through the modem lines instead.
    settings.c_cflag |= CREAD | CLOCAL | CS8 | HUPCL;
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
    ProbeHangUp(0, kLineWentDead);
    if (counters_) {
      if (auto now = ReadCounters(fd_)) {
        pending_error_ |= CommErrorFromCounters(*counters_, *now);
        counters_ = now;
      }
    }
    if (status != nullptr) {
      CountQueues(*status);
      int lines = 0;
      // A pseudo-terminal reports no modem lines: it counts as lines up.
      if (::ioctl(fd_, TIOCMGET, &lines) == 0) {
        status->cts_hold = handshake_ && !(lines & TIOCM_CTS) && status->out_queue > 0;
        // Only a carrier that was there and went away is a dropped call: a
        // direct line never raises it.
        if (lines & TIOCM_CD)
          carrier_seen_ = true;
        else if (carrier_seen_)
          status->rlsd_hold = true;
      }
    }
    return TakeError();
  }

  int Read(uint8_t* buffer, size_t max) override {
    if (fd_ < 0) return 0;
    ssize_t got = ::read(fd_, buffer, max);
    if (got > 0) return static_cast<int>(got);
    // With VMIN and VTIME 0 an empty read returns 0: nothing has arrived.
    if (got < 0 && errno != EAGAIN && errno != EINTR) NoteHangUp(kLineWentDead);
    return 0;
  }

  int Write(const uint8_t* data, size_t count) override {
    if (fd_ < 0) return -1;
    ssize_t written = ::write(fd_, data, count);
    if (written >= 0) return static_cast<int>(written);
    if (errno == EAGAIN || errno == EINTR) return 0;
    NoteHangUp(kLineWentDead);
    return -1;
  }

  void Flush(bool transmit_queue) override {
    if (fd_ >= 0) ::tcflush(fd_, transmit_queue ? TCOFLUSH : TCIFLUSH);
  }

  void SetBreak(bool on) override {
    if (fd_ >= 0) ::ioctl(fd_, on ? TIOCSBRK : TIOCCBRK);
  }

  std::string OpenFailure() const override { return failure_; }

  void Close() override {
    lock_.Release();
    if (fd_ < 0) return;
    // Drop DTR now (a modem that ignored the hang-up ends the call), then
    // give the device back as it was found.
    int lines = TIOCM_DTR;
    ::ioctl(fd_, TIOCMBIC, &lines);
    ::tcsetattr(fd_, TCSANOW, &found_);
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
  }

 private:
  // -1, with the reason the device cannot be used and what helps.
  int Refuse(int error) {
    lock_.Release();
    switch (error) {
      case EACCES:
      case EPERM:
        failure_ =
            "permission denied: add yourself to the group dialout "
            "(sudo usermod -aG dialout $USER) and log in again";
        break;
      case ENOENT:
      case ENODEV:
      case ENXIO:
        failure_ = "no such device: is the modem plugged in and the port's name right?";
        break;
      case EBUSY:
        failure_ = "in use by another program";
        break;
      case ENOTTY:
      case EINVAL:
        failure_ = "not a terminal: the path names no serial port";
        break;
      default:
        failure_ = std::strerror(error);
    }
    return -1;
  }

  PortLock lock_;
  std::string failure_;
  termios found_{};
  bool handshake_ = false;
  bool carrier_seen_ = false;
  std::optional<PortCounters> counters_;
};

}  // namespace

std::unique_ptr<CommDriver> MakeTermiosDriver() { return std::make_unique<TermiosDriver>(); }

}  // namespace platform
