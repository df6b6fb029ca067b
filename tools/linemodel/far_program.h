// A program started on the far end of a line model, without a shell.
#pragma once

#include <string>
#include <vector>

namespace linemodel {

class FarProgram {
 public:
  ~FarProgram() { Kill(); }
  // Runs argv in directory with its output to log_path.
  bool Start(const std::vector<std::string>& argv, const std::string& directory,
             const std::string& log_path = "/dev/null");
  // Waits for the end; false when it is still running after the time.
  bool Wait(int seconds, int* status = nullptr);
  void Kill();
  bool running() const { return pid_ > 0; }

 private:
  int pid_ = -1;
};

}  // namespace linemodel
