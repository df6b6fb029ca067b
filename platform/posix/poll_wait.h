// The drivers' sleeps: at most ms, less when fd is ready for events (no fd:
// the whole time).
#pragma once

#include <poll.h>

namespace platform {

inline void PollWait(int fd, short events, int ms) {
  pollfd wait{fd, events, 0};
  ::poll(&wait, fd < 0 ? 0 : 1, ms < 0 ? 0 : ms);
}

}  // namespace platform
