// A program run on a file from outside, under limits: whatever the file makes
// it do (loop, grow, print without end, write files) ends at the limits, in a
// scratch directory of its own that goes with it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct ProgramLimits {
  int seconds = 10;                           // wall time, then it is killed
  uint64_t memory_bytes = uint64_t{1} << 30;  // its address space
  uint64_t file_bytes = uint64_t{256} << 20;  // the largest file it may write
};

enum class LimitedEnd { kRunning, kExited, kKilledAtLimit, kCrashed };

class LimitedProgram {
 public:
  virtual ~LimitedProgram() = default;
  // Never blocks: takes what it printed and whether it ended; true once it has.
  virtual bool Poll() = 0;
  // Blocks until it ends, at most ms; true once it has.
  virtual bool Wait(int ms) = 0;
  // Ends it at once (and the programs it started).
  virtual void Kill() = 0;

  virtual LimitedEnd end() const = 0;
  virtual int exit_status() const = 0;
  // What it printed, each cut at 64 KB.
  virtual const std::string& output() const = 0;
  virtual const std::string& errors() const = 0;
  // Where it runs and keeps its files ("/" at the end); removed with it.
  virtual const std::string& scratch_directory() const = 0;
};

// Starts argv[0] (a path) with the arguments, never through a shell, in its
// scratch directory (its working directory and $TMPDIR), in a process group
// of its own, without core files; nullptr when it cannot be started.
std::unique_ptr<LimitedProgram> StartLimitedProgram(const std::vector<std::string>& argv,
                                                    const ProgramLimits& limits);

// The number of processors this program may use.
int UsableProcessors();

}  // namespace platform
