// What the drivers on one file descriptor (a terminal, a connection) share:
// the waits on it, its queue counts and the hang-up, reported once.
#pragma once

#include <poll.h>
#include <sys/ioctl.h>

#include <string>

#include "platform/comm_driver.h"
#include "platform/posix/poll_wait.h"

namespace platform {

class DescriptorDriver : public CommDriver {
 public:
  void Idle(int ms) override { PollWait(-1, 0, ms); }
  void WaitReadable(int ms) override { PollWait(fd_, POLLIN, ms); }
  void WaitWritable(int ms) override { PollWait(fd_, POLLOUT, ms); }

 protected:
  // A new descriptor starts without errors.
  void Adopt(int fd) {
    fd_ = fd;
    hang_up_reported_ = false;
    pending_error_ = 0;
    line_failure_.clear();
  }
  // why: the first reason given is the one told.
  void NoteHangUp(const std::string& why = {}) {
    if (line_failure_.empty()) line_failure_ = why;
    if (hang_up_reported_) return;
    hang_up_reported_ = true;
    pending_error_ |= kCommErrorHangUp;
  }
  std::string LineFailure() const override { return line_failure_; }
  // Unread bytes are handed out before the hang-up is reported.
  void ProbeHangUp(short more_events = 0, const std::string& why = {}) {
    pollfd probe{fd_, more_events, 0};
    if (::poll(&probe, 1, 0) > 0 && (probe.revents & (POLLHUP | POLLERR | more_events)) &&
        !(probe.revents & POLLIN))
      NoteHangUp(why);
  }
  void CountQueues(CommStatus& status) const {
    int queued = 0;
    status = CommStatus{};
    if (::ioctl(fd_, FIONREAD, &queued) == 0) status.in_queue = static_cast<uint32_t>(queued);
    if (::ioctl(fd_, TIOCOUTQ, &queued) == 0) status.out_queue = static_cast<uint32_t>(queued);
  }
  uint16_t TakeError() {
    uint16_t error = pending_error_;
    pending_error_ = 0;
    return error;
  }

  int fd_ = -1;
  uint16_t pending_error_ = 0;

 private:
  bool hang_up_reported_ = false;
  std::string line_failure_;
};

}  // namespace platform
