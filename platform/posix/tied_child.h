// Children that end with this program: each gets a parent-death signal, so
// that a kill of this program (even SIGKILL) ends what it started too.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace platform {

// What the child gets before it runs the program. Descriptors of -1 stay
// as this program's; everything here is made before the fork, because a
// copy of a threaded program may only make safe calls.
struct ChildSetup {
  bool own_group = false;  // a process group of its own, ended with it
  int stdin_fd = -1, stdout_fd = -1, stderr_fd = -1;
  const char* directory = nullptr;               // its working directory
  std::vector<std::pair<int, uint64_t>> limits;  // setrlimit's resources and values
  // Shut in before the exec (see confinement.h), with this ruleset (-1:
  // none the kernel can apply).
  bool confined = false;
  int confinement_ruleset = -1;
};

// Starts path with argv and envp; the child's pid, or -1 with error set to
// what the exec (or the fork) failed with. The parent-death signal comes
// when the thread that starts the child ends: start children from the
// thread that lives as long as they should (the main thread).
pid_t StartTiedChild(const char* path, char* const argv[], char* const envp[],
                     const ChildSetup& setup, int& error);

}  // namespace platform
