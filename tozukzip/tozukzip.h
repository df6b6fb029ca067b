// tozukzip: the console helper that packs an order's files into one archive
// with the archiver, and publishes the archive only when it is done (empty
// when packing failed).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process.h"

namespace tozukzip {

// What the helper does to the world; tests watch it.
struct Services {
  std::function<void(std::string_view)> print;
  std::function<bool(const std::string&)> delete_file;
  std::function<bool(const std::string&)> change_directory;
  std::function<platform::RunResult(const std::string&, const std::vector<std::string>&)> run;
  std::function<bool(const std::string&)> create_empty;
  std::function<bool(const std::string&, const std::string&)> rename;

  static Services System();
};

// The archive's name with its extension replaced by ".$$$" (appended when
// the name has none).
std::string TempArchiveFor(std::string_view archive);
// The directory of the temporary archive and "TOZUK???.CMP".
std::string InputPatternFor(std::string_view temp_archive);
// The program's directory without its trailing separator, unless it is the
// root.
std::string ProgramDirectoryOf(std::string_view program_path);

// The whole program: arguments as given (without the program's name), the
// program's own path; the exit status, always 0.
int Run(const std::vector<std::string>& arguments, const std::string& program_path,
        const Services& services);

}  // namespace tozukzip
