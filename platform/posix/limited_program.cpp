/*
 * Runs a program as a child process under limits on processor time, wall time, memory and file
 * size, and gathers its output, with a private scratch directory for its temporary files.
 * StartLimitedProgram prepares the directory, environment, pipes and optional confinement, then
 * hands the running child to an object that owns them. Nothing runs in the background: pipes are
 * read and time limits enforced only while the owner calls Poll, Wait or Kill. Output lines pass
 * through the watcher, which can restart the time allowance. Two further functions report the
 * memory and processors the current process may use.
 */
#include "platform/limited_program.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/file_system.h"
#include "platform/posix/argument_vector.h"
#include "platform/posix/confinement.h"
#include "platform/posix/process_group.h"
#include "platform/posix/tied_child.h"

extern char** environ;

namespace platform {
namespace {

// Applied separately to each stream's kept text and to each unfinished line held for the watcher.
constexpr size_t kMostKept = 64 * 1024;

// Monotonic, so setting the system clock can't move a deadline. For example, 12 s and 345678901 ns
// give 12345.
int64_t NowMs() {
  timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

// How often the group's time is looked at: a look reads every process's
// state, and the limits are seconds.
constexpr int64_t kProcessorLookMs = 200;

// A confined run's reach: its scratch directory and the writable ones, its
// input, and the user's fonts (as fontconfig finds them).
ConfinementPaths ConfinedPaths(const Confinement& confinement, const PrivateDirectory& scratch,
                               const std::string& input) {
  ConfinementPaths paths;
  paths.writable = confinement.writable;
  paths.writable.push_back(scratch.path());
  // The scratch directory holds only a link to the input, so the input's own path is listed as
  // well.
  if (!input.empty()) paths.readable.push_back(input);
  // Only absolute values count. With XDG_DATA_HOME set to "share" and HOME to "/home/u", the data
  // directory is "/home/u/.local/share"; without a usable HOME the result is empty and the callers
  // below skip it.
  auto directory = [](const char* variable, const char* fallback) -> std::string {
    const char* set = ::getenv(variable);
    if (set != nullptr && *set == '/') return set;
    const char* home = ::getenv("HOME");
    return home != nullptr && *home == '/' ? std::string(home) + fallback : std::string();
  };
  const std::string home = directory("HOME", "");
  const std::string data = directory("XDG_DATA_HOME", "/.local/share");
  const std::string config = directory("XDG_CONFIG_HOME", "/.config");
  if (!data.empty()) paths.readable.push_back(data + "/fonts");
  if (!config.empty()) paths.readable.push_back(config + "/fontconfig");
  if (!home.empty()) {
    paths.readable.push_back(home + "/.fonts");
    paths.readable.push_back(home + "/.fonts.conf");
  }
  return paths;
}

class PosixLimitedProgram final : public LimitedProgram {
 public:
  PosixLimitedProgram(pid_t pid, int out, int err, std::unique_ptr<PrivateDirectory> scratch,
                      const ProgramLimits& limits, LineWatcher watcher)
      : pid_(pid),
        fds_{out, err},
        scratch_(std::move(scratch)),
        limits_(limits),
        watcher_(std::move(watcher)) {
    StartInterval();
  }
  ~PosixLimitedProgram() override {
    // The child is killed and reaped before the members are destroyed, so the scratch directory
    // outlives it.
    if (end_ == LimitedEnd::kRunning) Kill();
    for (int fd : fds_)
      if (fd >= 0) ::close(fd);
  }

  bool Poll() override { return Wait(0); }

  // Returns true once the program has ended, and false if it still runs after ms. With 0 it makes
  // exactly one pass of the loop, since the time is then already up, so even Poll reads output and
  // enforces limits.
  bool Wait(int ms) override {
    if (end_ != LimitedEnd::kRunning) return true;
    int64_t until = NowMs() + ms;
    for (;;) {
      Drain();
      if (Reap(WNOHANG)) return true;
      int64_t now = NowMs();
      if (now >= next_processor_look_) {
        processor_ms_ = StateOfGroup(pid_).processor_ms;
        next_processor_look_ = now + kProcessorLookMs;
      }
      if (now >= wall_deadline_ || processor_ms_ >= processor_deadline_) {
        // Processor time takes precedence: if both limits are reached by the same look, this stays
        // false.
        by_wall_clock_ = processor_ms_ < processor_deadline_;
        Kill();
        // Set after Kill, because Reap inside it has already recorded how the process ended,
        // usually as a crash from the signal.
        end_ = LimitedEnd::kKilledAtLimit;
        return true;
      }
      if (now >= until) return false;
      // Woken by output or by the end of its output; its exit comes with
      // the second, or at the next look.
      pollfd watched[2];
      int count = 0;
      for (int fd : fds_)
        if (fd >= 0) watched[count++] = pollfd{fd, POLLIN, 0};
      // With 300 ms left to wait and 120 ms to the wall deadline, this sleeps at most 50 ms, so
      // processor time is still looked at when the program is silent.
      int wait = static_cast<int>(std::min<int64_t>({until - now, wall_deadline_ - now, 50}));
      if (count > 0)
        ::poll(watched, static_cast<nfds_t>(count), wait);
      else
        ::poll(nullptr, 0, std::min(wait, 5));
    }
  }

  // The negative pid signals the whole process group, which carries the child's pid because it was
  // started with own_group. The blocking Reap then leaves no zombie, and Drain collects what was
  // still in the pipes.
  void Kill() override {
    if (end_ != LimitedEnd::kRunning) return;
    ::kill(-pid_, SIGKILL);
    Reap(0);
    Drain();
  }

  void MarkProgress() override { StartInterval(); }
  LimitedEnd end() const override { return end_; }
  bool ended_by_wall_clock() const override { return by_wall_clock_; }
  int exit_status() const override { return status_; }
  const std::string& output() const override { return kept_[0]; }
  const std::string& errors() const override { return kept_[1]; }
  const std::string& scratch_directory() const override { return scratch_->path(); }

 private:
  // A new interval of its time, from a mark of progress (or its start),
  // counted from its time at the last look: a program that marks every
  // page costs no look a page.
  void StartInterval() {
    // With 10 seconds, a wall factor of 3 and 4200 ms used at the last look, the processor
    // deadline becomes 14200 ms and the wall deadline 30000 ms from now. A wall factor below 1
    // counts as 1.
    int64_t allowed = int64_t{limits_.seconds} * 1000;
    processor_deadline_ = processor_ms_ + allowed;
    wall_deadline_ = NowMs() + allowed * std::max(1, limits_.wall_factor);
  }

  // Joins lines that are split across reads. An overlong line is cut at kMostKept but still
  // reported once, at its line end; a true answer from the watcher counts as progress.
  void Watch(int k, std::string_view bytes) {
    if (!watcher_) return;
    std::string& line = partial_[k];
    for (char c : bytes) {
      if (c != '\n') {
        if (line.size() < kMostKept) line += c;
        continue;
      }
      if (watcher_(line)) StartInterval();
      line.clear();
    }
  }

  void Drain() {
    char buffer[8192];
    for (int k = 0; k < 2; ++k) {
      while (fds_[k] >= 0) {
        ssize_t got = ::read(fds_[k], buffer, sizeof buffer);
        if (got > 0) {
          // With 65000 bytes kept, room is 536. The rest is still read and dropped, as a full pipe
          // would block the program, and the watcher still sees it.
          size_t room = kMostKept - std::min(kept_[k].size(), kMostKept);
          kept_[k].append(buffer, std::min(static_cast<size_t>(got), room));
          Watch(k, std::string_view(buffer, static_cast<size_t>(got)));
          continue;
        }
        if (got < 0 && errno == EINTR) continue;
        // EAGAIN means empty but still open. End of output or any other error falls through to the
        // close.
        if (got < 0 && errno == EAGAIN) break;
        ::close(fds_[k]);
        // The -1 keeps Wait and the destructor from using the closed descriptor again.
        fds_[k] = -1;
        if (!partial_[k].empty()) Watch(k, "\n");  // its last line, without a line end
      }
    }
  }

  // True once it was reaped.
  bool Reap(int options) {
    int status = 0;
    pid_t reaped;
    do reaped = ::waitpid(pid_, &status, options);
    while (reaped < 0 && errno == EINTR);
    // Under WNOHANG, 0 means the child is still running, and end_ stays as it is.
    if (reaped != pid_) return false;
    // What it started goes with it.
    ::kill(-pid_, SIGKILL);
    if (WIFEXITED(status)) {
      end_ = LimitedEnd::kExited;
      status_ = WEXITSTATUS(status);
    } else {
      end_ = LimitedEnd::kCrashed;
      status_ = -1;
    }
    return true;
  }

  pid_t pid_;
  // Index 0 is standard output and 1 is standard error, as in kept_ and partial_.
  int fds_[2];
  std::unique_ptr<PrivateDirectory> scratch_;
  ProgramLimits limits_;
  LineWatcher watcher_;
  int64_t processor_deadline_ = 0, wall_deadline_ = 0;
  // The group's processor time as of the last look, so it may lag behind the true figure.
  int64_t processor_ms_ = 0, next_processor_look_ = 0;
  bool by_wall_clock_ = false;
  LimitedEnd end_ = LimitedEnd::kRunning;
  int status_ = -1;
  std::string kept_[2];
  std::string partial_[2];
};

}  // namespace

// Returns null if argv is empty, the input isn't a regular file, or any step of the setup checked
// here fails.
std::unique_ptr<LimitedProgram> StartLimitedProgram(const std::vector<std::string>& argv,
                                                    const ProgramLimits& limits,
                                                    LineWatcher watcher, const std::string& input,
                                                    const Confinement* confinement) {
  if (argv.empty()) return nullptr;
  auto scratch = PrivateDirectory::Create(kLimitedRunPrefix);
  if (!scratch) return nullptr;
  if (!input.empty() &&
      (!StatFile(input).regular ||
       ::symlink(input.c_str(), (scratch->path() + kLimitedInputName).c_str()) != 0))
    return nullptr;
  // Everything the child needs is made before the fork: after it, only
  // calls that are safe in a copy of a threaded program.
  std::vector<std::string> argument_text = argv;
  std::vector<char*> arguments = ArgumentVector(argument_text);
  // Its temporary files, its cache and its runtime files (LibreOffice's
  // dconf reader makes some) in the scratch directory, gone with it.
  const std::string own[] = {"TMPDIR=" + scratch->path(),
                             "XDG_CACHE_HOME=" + scratch->path() + ".cache",
                             "XDG_RUNTIME_DIR=" + scratch->path() + ".run"};
  // Matches up to and including the equals sign, so an inherited "TMPDIR=/tmp" is left out in
  // favour of the scratch one, while "TMPDIR2=x" stays.
  auto is_own = [&own](std::string_view entry) {
    return std::any_of(std::begin(own), std::end(own), [entry](const std::string& set) {
      return entry.starts_with(set.substr(0, set.find('=') + 1));
    });
  };
  std::vector<std::string> environment_text;
  for (char** entry = environ; *entry != nullptr; ++entry)
    if (!is_own(*entry)) environment_text.emplace_back(*entry);
  environment_text.insert(environment_text.end(), std::begin(own), std::end(own));
  std::vector<char*> environment = ArgumentVector(environment_text);

  int out[2], err[2];
  int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  // Close-on-exec keeps these ends out of other programs started meanwhile; a stray copy of a
  // write end would hold back the end of output.
  bool piped = null >= 0 && ::pipe2(out, O_CLOEXEC) == 0;
  if (piped && ::pipe2(err, O_CLOEXEC) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    piped = false;
  }
  if (!piped) {
    if (null >= 0) ::close(null);
    return nullptr;
  }
  ChildSetup setup;
  setup.own_group = true;
  setup.stdin_fd = null;
  setup.stdout_fd = out[1];
  setup.stderr_fd = err[1];
  setup.directory = scratch->path().c_str();
  setup.limits = {
      {RLIMIT_AS, limits.memory_bytes}, {RLIMIT_FSIZE, limits.file_bytes}, {RLIMIT_CORE, 0}};
  if (confinement != nullptr) {
    setup.confined = true;
    setup.confinement_ruleset =
        MakeConfinementRuleset(ConfinedPaths(*confinement, *scratch, input));
  }
  int error = 0;
  pid_t pid = StartTiedChild(arguments[0], arguments.data(), environment.data(), setup, error);
  // The parent must give up its write ends, or Drain would never see the end of output after the
  // child exits.
  for (int fd : {null, out[1], err[1], setup.confinement_ruleset})
    if (fd >= 0) ::close(fd);
  if (pid < 0) {
    ::close(out[0]);
    ::close(err[0]);
    return nullptr;
  }
  ::fcntl(out[0], F_SETFL, O_NONBLOCK);
  ::fcntl(err[0], F_SETFL, O_NONBLOCK);
  // The read ends are non-blocking by now, as Drain requires: it reads until EAGAIN, and a
  // blocking read could hold Wait past its deadlines.
  return std::make_unique<PosixLimitedProgram>(pid, out[0], err[0], std::move(scratch), limits,
                                               std::move(watcher));
}

// The smaller of physical memory and the control group's limit, or 0 if neither is known.
uint64_t UsableMemory() {
  long pages = ::sysconf(_SC_PHYS_PAGES), page_size = ::sysconf(_SC_PAGESIZE);
  uint64_t memory = pages > 0 && page_size > 0 ? uint64_t(pages) * uint64_t(page_size) : 0;
  // A control group's limit (version 2: "0::/path" in /proc/self/cgroup).
  std::ifstream groups("/proc/self/cgroup");
  for (std::string line; std::getline(groups, line);) {
    if (!line.starts_with("0::")) continue;
    // A line "0::/a/b" leads to /sys/fs/cgroup/a/b/memory.max.
    std::ifstream limit("/sys/fs/cgroup" + line.substr(3) + "/memory.max");
    uint64_t bytes = 0;
    // An unlimited group has the word "max" there, which fails to parse as a number and leaves the
    // physical figure standing.
    if (limit >> bytes && bytes > 0 && (memory == 0 || bytes < memory)) memory = bytes;
  }
  return memory;
}

// Counts the processors this process may be scheduled on, which can be fewer than are online; the
// online count is the fallback, and the result is at least 1.
int UsableProcessors() {
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
}

}  // namespace platform
