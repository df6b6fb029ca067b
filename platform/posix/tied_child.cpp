#include "platform/posix/tied_child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/confinement.h"

namespace platform {

pid_t StartTiedChild(const char* path, char* const argv[], char* const envp[],
                     const ChildSetup& setup, int& error) {
  // The exec's failure comes back through a pipe that its success closes.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    error = errno;
    return -1;
  }
  pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(report[0]);
    auto fail = [&report](int failure) {
      (void)!::write(report[1], &failure, sizeof failure);
      ::_exit(127);
    };
    if (setup.own_group) ::setpgid(0, 0);
    ::signal(SIGPIPE, SIG_DFL);  // an ignored signal would stay ignored across the exec
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);  // this program ended before the line above
    for (const auto& [resource, value] : setup.limits) {
      rlimit limit{static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
      ::setrlimit(resource, &limit);
    }
    const int wanted[3] = {setup.stdin_fd, setup.stdout_fd, setup.stderr_fd};
    for (int target = 0; target < 3; ++target)
      if (wanted[target] >= 0 && ::dup2(wanted[target], target) < 0) fail(errno);
    if (setup.directory != nullptr && ::chdir(setup.directory) != 0) fail(errno);
    if (setup.confined) {
      if (!EnterConfinement(setup.confinement_ruleset)) fail(errno);
      // Kept across a user namespace of its own, as the kernel keeps it
      // where the credentials stay a subset; set again so that no kernel
      // that clears it leaves the child untied.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent) ::_exit(127);
    }
    ::execve(path, argv, envp);
    fail(errno);
  }
  ::close(report[1]);
  if (pid < 0) {
    error = errno;
    ::close(report[0]);
    return -1;
  }
  if (setup.own_group) ::setpgid(pid, pid);  // as the child does, whichever runs first
  int failure = 0;
  ssize_t got;
  do got = ::read(report[0], &failure, sizeof failure);
  while (got < 0 && errno == EINTR);
  ::close(report[0]);
  if (got == sizeof failure) {
    // The child ended at once; it is reaped here.
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    error = failure;
    return -1;
  }
  error = 0;
  return pid;
}

}  // namespace platform
