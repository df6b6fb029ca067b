#include "base/paths.h"

#include "platform/file_system.h"

namespace shell {

void EnsureTrailingBackslash(std::string& path) {
  path = platform::WithTrailingSlash(std::move(path));
}

void CanonicalizePath(std::string& path) {
  CanonicalizePath(path, platform::CurrentWorkingDirectory());
}

void CanonicalizePath(std::string& path, std::string_view working_directory) {
  std::string full = path;
  if (full.empty() || full.front() != '/') {
    std::string base(working_directory);
    EnsureTrailingBackslash(base);
    if (base.front() != '/') base.insert(0, "/");
    full.insert(0, base);
  }
  std::string result = "/";
  std::string_view rest = std::string_view(full).substr(1);
  while (!rest.empty()) {
    auto slash = rest.find('/');
    bool last = slash == std::string_view::npos;
    std::string_view element = last ? rest : rest.substr(0, slash);
    rest = last ? std::string_view() : rest.substr(slash + 1);
    if (element.empty() || element == ".") continue;
    if (element == "..") {
      if (result == "/") {  // above the root
        path.clear();
        return;
      }
      result.pop_back();
      result.erase(result.rfind('/') + 1);
      continue;
    }
    result += element;
    if (!last) result += '/';
  }
  path = result;
}

bool IsWritableDirectory(std::string_view directory) {
  std::string probed(directory);
  EnsureTrailingBackslash(probed);
  return platform::ProbeWritableDirectory(probed);
}

bool FileExistsIn(std::string_view directory, std::string_view name) {
  return platform::FileExists(std::string(directory) + std::string(name));
}

bool DeleteFileIn(std::string_view directory, std::string_view name) {
  return platform::DeleteFile(std::string(directory) + std::string(name));
}

std::string HelperProgramPath(const std::string& program_directory, std::string_view name) {
  std::string beside = program_directory + std::string(name);
  if (platform::StatFile(beside).exists) return beside;
  std::string installed = program_directory + "../lib/tozuk/" + std::string(name);
  CanonicalizePath(installed);
  return platform::StatFile(installed).exists ? installed : beside;
}

}  // namespace shell
