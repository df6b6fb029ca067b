// Programs started by this one, with an argument vector and never a shell.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class RunOutcome {
  kExited,         // it ran; status holds its exit status
  kNotFound,       // neither in the current directory nor along PATH
  kTooLong,        // the argument list is too long
  kNotExecutable,  // the file is no program that can run
  kNoMemory,
  kOtherFailure,
};

struct RunResult {
  RunOutcome outcome = RunOutcome::kOtherFailure;
  int status = -1;
};

// A write to a pipe or a connection whose other end closed fails with EPIPE
// (a line failure with a reason) instead of ending the program with
// SIGPIPE: TLS writes with write(2), which no flag can keep quiet. Children
// get the signal's default back.
void IgnoreBrokenPipes();

// A program that holds secrets (the host password, a card number) writes no
// core file and cannot be read by a debugger of the same user.
void ForbidCoreDumps();

// The first file named program in a directory of PATH, or empty; with
// absolute_only, relative entries (the current directory among them) are
// passed over.
std::string FindOnPath(const std::string& program, bool absolute_only);

// Runs program with the arguments and waits for it. A name without "/" is
// looked for in the current directory, then along PATH.
RunResult RunAndWait(const std::string& program, const std::vector<std::string>& arguments);

// A program started to run beside this one.
class ChildProgram {
 public:
  virtual ~ChildProgram() = default;
  // True once it has ended (it is then reaped).
  virtual bool Ended() = 0;
  // Ends it and the programs it started, and waits for that.
  virtual void Stop() = 0;
};

// Starts argv[0] (a path) with the arguments, never through a shell, in a
// process group of its own (a Ctrl+C meant for this program is not its),
// without a terminal: its input empty, its output appended to log_path.
// nullptr when it cannot be started.
std::unique_ptr<ChildProgram> StartProgram(const std::vector<std::string>& argv,
                                           const std::string& log_path);

bool ChangeDirectory(const std::string& directory);
// Gives the file its new name, replacing a file of that name.
bool RenameFile(const std::string& from, const std::string& to);

}  // namespace platform
