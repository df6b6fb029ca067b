// A program started on the far end of a line model, without a shell.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace linemodel {

// The system's Kermit program as the host's server on device: quiet, no
// init file, packets of up to 2048, incoming files written over old ones.
// settings: more of the Kermit program's commands, separated by commas
// ("set send control-prefix 33"), before it starts serving.
std::vector<std::string> KermitServerCommand(const std::string& device, uint32_t speed,
                                             const std::string& settings = {});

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
