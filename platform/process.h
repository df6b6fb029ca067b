// Programs started by this one, with an argument vector and never a shell.
#pragma once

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

// Runs program with the arguments and waits for it. A name without "/" is
// looked for in the current directory, then along PATH.
RunResult RunAndWait(const std::string& program, const std::vector<std::string>& arguments);

bool ChangeDirectory(const std::string& directory);
// Gives the file its new name, replacing a file of that name.
bool RenameFile(const std::string& from, const std::string& to);

}  // namespace platform
