/*
 * Starts other programs, either waiting for the end and reporting the outcome, or handing back an
 * object that can be polled and stopped. Both ways go through StartTiedChild, whose error number
 * tells why an exec failed. A program started for polling leads a process group of its own, so
 * that stopping it also reaches what it started.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/posix/argument_vector.h"
#include "platform/posix/process_group.h"
#include "platform/posix/tied_child.h"

extern char** environ;

namespace platform {

// A write to a closed pipe then fails with EPIPE instead of ending this process. StartTiedChild
// restores the default in the child.
void IgnoreBrokenPipes() { ::signal(SIGPIPE, SIG_IGN); }

void ForbidCoreDumps() {
  // Children inherit the zero limit across an exec.
  rlimit none{0, 0};
  ::setrlimit(RLIMIT_CORE, &none);
  ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

namespace {

// stat follows links, so a link to a regular file counts. Execute permission is not looked at: the
// exec finds that out, and OutcomeOf turns its EACCES into kNotExecutable.
bool IsFile(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The program's path: as given when it names a path, else the current
// directory's file of that name, else the first along PATH.
std::string Locate(const std::string& program) {
  if (program.find('/') != std::string::npos) return program;
  if (IsFile("./" + program)) return "./" + program;
  return FindOnPath(program, false);
}

RunOutcome OutcomeOf(int error) {
  switch (error) {
    case ENOENT:
      return RunOutcome::kNotFound;
    case E2BIG:
    case ENAMETOOLONG:
      return RunOutcome::kTooLong;
    case ENOEXEC:
    case EACCES:
      return RunOutcome::kNotExecutable;
    case ENOMEM:
      return RunOutcome::kNoMemory;
    default:
      return RunOutcome::kOtherFailure;
  }
}

}  // namespace

std::string FindOnPath(const std::string& program, bool absolute_only) {
  const char* path = std::getenv("PATH");
  std::istringstream directories(path != nullptr ? path : "");
  std::string directory;
  while (std::getline(directories, directory, ':')) {
    if (absolute_only && (directory.empty() || directory.front() != '/')) continue;
    // An empty entry in PATH means the current directory: "/bin::/usr/bin" tries /bin, then ".",
    // then /usr/bin.
    std::string candidate = (directory.empty() ? "." : directory) + "/" + program;
    if (IsFile(candidate)) return candidate;
  }
  return {};
}

RunResult RunAndWait(const std::string& program, const std::vector<std::string>& arguments) {
  RunResult result;
  std::string path = Locate(program);
  if (path.empty()) {
    result.outcome = RunOutcome::kNotFound;
    return result;
  }
  // The program sees the name as the caller gave it as its argv[0], while the located path is what
  // gets executed.
  std::vector<std::string> copies = {program};
  copies.insert(copies.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv = ArgumentVector(copies);
  // Output still buffered here would otherwise appear after the child's.
  std::fflush(nullptr);
  int error = 0;
  pid_t child = StartTiedChild(path.c_str(), argv.data(), environ, ChildSetup{}, error);
  if (child < 0) {
    result.outcome = OutcomeOf(error);
    return result;
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  result.outcome = RunOutcome::kExited;
  // A death by signal is reported as shells do: SIGKILL, number 9, gives 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

namespace {

// How long the programs a stopped program started may take to clean up
// after SIGTERM (an archiver removes what it wrote) before SIGKILL.
constexpr int kStopGraceMs = 5000;
constexpr int kStopLookMs = 10;

// True once no process of the group is left (an ended one that its
// parent, gone too, never waited for counts as gone), at most after ms.
bool GroupEnds(pid_t group, int ms) {
  // The group is looked at before the first sleep, so one already empty costs no wait. Only the
  // sleeps are counted: 5000 ms allows 500 of them.
  for (int waited = 0; StateOfGroup(group).live > 0; waited += kStopLookMs) {
    if (waited >= ms) return false;
    ::usleep(kStopLookMs * 1000);
  }
  return true;
}

class SpawnedProgram final : public ChildProgram {
 public:
  explicit SpawnedProgram(pid_t pid) : pid_(pid), group_(pid) {}
  ~SpawnedProgram() override { Ended(); }
  // Never blocks. A finished child is reaped here and pid_ becomes -1, so later calls answer
  // without another waitpid. ECHILD means there is nothing left to wait for.
  bool Ended() override {
    if (pid_ <= 0) return true;
    int status = 0;
    pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_ || (done < 0 && errno == ECHILD)) pid_ = -1;
    return pid_ <= 0;
  }
  void Stop() override {
    // Its group holds what it started, which may run on after it ended.
    if (::kill(-group_, SIGTERM) != 0) {
      Ended();
      return;
    }
    if (pid_ > 0) {
      int status = 0;
      while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
      pid_ = -1;
    }
    // SIGKILL takes effect a moment after it is sent, hence the second wait.
    if (!GroupEnds(group_, kStopGraceMs)) {
      ::kill(-group_, SIGKILL);
      GroupEnds(group_, kStopGraceMs);
    }
  }

 private:
  pid_t pid_;
  // Kept apart from pid_, which is lost once the leader is reaped, while the group may still have
  // members to signal.
  const pid_t group_;
};

}  // namespace

std::unique_ptr<ChildProgram> StartProgram(const std::vector<std::string>& argv,
                                           const std::string& log_path) {
  // There is no search along PATH here: the first argument must itself be the path of a regular
  // file.
  if (argv.empty() || !IsFile(argv.front())) return nullptr;
  ChildSetup setup;
  setup.own_group = true;
  int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  int log = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (input < 0 || log < 0) {
    for (int fd : {input, log})
      if (fd >= 0) ::close(fd);
    return nullptr;
  }
  setup.stdin_fd = input;
  setup.stdout_fd = setup.stderr_fd = log;
  std::vector<std::string> command = argv;
  std::vector<char*> pointers = ArgumentVector(command);
  int error = 0;
  pid_t child = StartTiedChild(pointers.front(), pointers.data(), environ, setup, error);
  // The child has its own duplicates by now, so these are closed whether or not the start
  // succeeded.
  for (int fd : {input, log})
    if (fd >= 0) ::close(fd);
  if (child < 0) return nullptr;
  return std::make_unique<SpawnedProgram>(child);
}

bool ChangeDirectory(const std::string& directory) { return ::chdir(directory.c_str()) == 0; }

// An existing target is replaced in one step; a move to another file system fails.
bool RenameFile(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace platform
