#include "platform/posix/port_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/file_system.h"
#include "platform/path_parts.h"

namespace platform {
namespace {

std::string LockDirectory() {
  // Tests name a directory of their own.
  return EnvironmentValue("TOZUK_LOCK_DIR").value_or("/run/lock");
}

// The process that a lock file names, 0 when it names none.
long LockOwner(const std::string& path) {
  auto text = ReadWholeFile(path);
  return text ? std::strtol(text->c_str(), nullptr, 10) : 0;
}

}  // namespace

bool PortLock::Take(const std::string& device, std::string& reason) {
  Release();
  // A device that is not there needs no lock: its open tells why.
  char resolved[PATH_MAX];
  if (::realpath(device.c_str(), resolved) == nullptr) return true;
  std::string real = resolved;
  if (real.rfind("/dev/pts/", 0) == 0) return true;
  std::string path = LockDirectory() + "/LCK.." + std::string(FileNamePart(real));
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      char text[16];
      int length = std::snprintf(text, sizeof text, "%10ld\n", static_cast<long>(::getpid()));
      bool written = ::write(fd, text, static_cast<size_t>(length)) == length;
      ::close(fd);
      if (written) path_ = path;
      return true;
    }
    if (errno != EEXIST) return true;  // no lock directory of ours: none is taken
    long owner = LockOwner(path);
    if (owner > 0 && (::kill(static_cast<pid_t>(owner), 0) == 0 || errno == EPERM)) {
      reason = "in use by another program (process " + std::to_string(owner) + ", " + path + ")";
      return false;
    }
    ::unlink(path.c_str());  // its program is gone
  }
  return true;
}

void PortLock::Release() {
  if (!path_.empty()) ::unlink(path_.c_str());
  path_.clear();
}

}  // namespace platform
