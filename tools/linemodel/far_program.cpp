#include "tools/linemodel/far_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace linemodel {

// A bureau that wants no partial files: the Kermit program keeps an
// incomplete binary file by default, even when the sender asks to discard it.
std::vector<std::string> KermitServerCommand(const std::string& device, uint32_t speed,
                                             const std::string& settings) {
  // The server command comes last because settings must take effect before serving starts: "set
  // file incomplete discard, set send control-prefix 33, server".
  return {"kermit",
          "-Y",
          "-q",
          "-B",
          "-P",
          "-i",
          "-w",
          "-e",
          "2048",
          "-l",
          device,
          "-b",
          std::to_string(speed),
          "-C",
          "set file incomplete discard, " + (settings.empty() ? "" : settings + ", ") + "server"};
}

bool FarProgram::Start(const std::vector<std::string>& argv, const std::string& directory,
                       const std::string& log_path) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  // The program starts with no signal blocked, whatever this thread blocks
  // (a bureau that waits for its ending signals on a thread of its own).
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  int failed = ::posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  pid_ = failed == 0 ? pid : -1;
  return failed == 0;
}

bool FarProgram::Wait(int seconds, int* status) {
  if (pid_ <= 0) return true;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    int result = 0;
    pid_t done = ::waitpid(pid_, &result, WNOHANG);
    if (done == pid_) {
      if (status) *status = result;
      // Once reaped, the id may be reused, so a later Kill must not signal it.
      pid_ = -1;
      return true;
    }
    // Checked after waitpid, so even zero seconds polls once.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void FarProgram::Kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  if (!Wait(2)) {
    ::kill(pid_, SIGKILL);
    Wait(2);
  }
}

}  // namespace linemodel
