// tozukzip ARCHIVE [TEMPORARY-SPACE]: packs the order files beside ARCHIVE.
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/process.h"
#include "tozukzip/tozukzip.h"

int main(int argc, char** argv) {
  platform::IgnoreBrokenPipes();
  std::vector<std::string> arguments(argv + 1, argv + argc);
  std::string program = platform::ExecutablePath();
  // The path serves only to find the program's directory, so argv[0] stands in when the platform
  // gives an empty one; Run gets it apart from the arguments.
  return tozukzip::Run(arguments, program.empty() ? std::string(argv[0]) : program,
                       tozukzip::Services::System());
}
