#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cstdint>

namespace platform {

// Speeds without a B constant (14400) through termios2.
bool SetCustomSpeed(int fd, uint32_t speed) {
  struct termios2 settings {};
  if (::ioctl(fd, TCGETS2, &settings) != 0) return false;
  settings.c_cflag &= ~CBAUD;
  settings.c_cflag |= BOTHER;
  settings.c_ispeed = speed;
  settings.c_ospeed = speed;
  return ::ioctl(fd, TCSETS2, &settings) == 0;
}

}  // namespace platform
