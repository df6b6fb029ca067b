// A program run on a file from outside, under limits: whatever the file makes
// it do (loop, grow, print without end, write files) ends at the limits, in a
// scratch directory of its own that goes with it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ProgramLimits {
  // The processor time it may take up to its first mark of progress (for
  // Ghostscript a page done), and from each mark to the next: a loop ends,
  // and a long file that keeps making progress is not cut off. The time of
  // every process of its group counts, what it started as much as itself.
  int seconds = 10;
  // The wall time, as many times that: a program that waits rather than
  // works ends too, and one on a busy machine still has its time.
  int wall_factor = 6;
  uint64_t memory_bytes = uint64_t{1} << 30;  // its address space
  uint64_t file_bytes = uint64_t{256} << 20;  // the largest file it may write
};

// Told each whole line the program prints, on standard output or error
// (without its line end), as it comes; true when the line marks progress.
using LineWatcher = std::function<bool(std::string_view line)>;

// The name under which StartLimitedProgram links its input file into the
// scratch directory: the program never sees the file's own path, whatever
// bytes that holds.
inline constexpr const char* kLimitedInputName = "input";
// The scratch directories' prefix, for the removal of killed runs' ones.
inline constexpr const char* kLimitedRunPrefix = "tozuk-run-";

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
  // A mark of progress that the caller saw elsewhere (a page in the file it
  // writes): a new interval of its processor time begins.
  virtual void MarkProgress() = 0;

  virtual LimitedEnd end() const = 0;
  // Of a run ended at its limits: true when its time on the wall clock
  // ran out, false when its processor time did.
  virtual bool ended_by_wall_clock() const = 0;
  virtual int exit_status() const = 0;
  // What it printed, each cut at 64 KB (the watcher sees all of it).
  virtual const std::string& output() const = 0;
  virtual const std::string& errors() const = 0;
  // Where it runs and keeps its files ("/" at the end); removed with it.
  virtual const std::string& scratch_directory() const = 0;
};

// Where a program that reads documents from others may reach: no network
// at all, and of the files only the system's (programs, libraries, fonts,
// settings) and the user's fonts to read, its input to read, and its
// scratch directory and the writable directories to write. What a document
// links to elsewhere is never loaded. Where the kernel offers no way to
// shut a program in, it runs as others do.
struct Confinement {
  std::vector<std::string> writable;
};

// Starts argv[0] (a path) with the arguments, never through a shell, in its
// scratch directory (its working directory and $TMPDIR), in a process group
// of its own that ends with this program, without core files; nullptr when
// it cannot be started. input, when given, is a regular file linked into
// the scratch directory as kLimitedInputName. With a confinement, shut in
// as that says.
std::unique_ptr<LimitedProgram> StartLimitedProgram(const std::vector<std::string>& argv,
                                                    const ProgramLimits& limits,
                                                    LineWatcher watcher = {},
                                                    const std::string& input = {},
                                                    const Confinement* confinement = nullptr);

// The number of processors this program may use.
int UsableProcessors();
// The memory this program's runs may share: the machine's, or less where
// its control group has less.
uint64_t UsableMemory();

}  // namespace platform
