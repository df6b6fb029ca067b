// The lock file that serial programs share for a device (/run/lock/LCK..NAME,
// the process number inside), so that minicom, picocom and ToZUK never use
// one modem at once. Pseudo-terminals take none.
#pragma once

#include <string>

namespace platform {

class PortLock {
 public:
  ~PortLock() { Release(); }
  // Takes the device's lock, replacing one whose process is gone; false with
  // the reason when a live process holds it. Where no lock can be made (the
  // lock directory is not writable) the device is used without one.
  bool Take(const std::string& device, std::string& reason);
  void Release();

 private:
  std::string path_;  // the lock file taken, empty for none
};

}  // namespace platform
