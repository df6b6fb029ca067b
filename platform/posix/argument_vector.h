// The argument vector exec and posix_spawn take, over strings that outlive it.
#pragma once

#include <string>
#include <vector>

namespace platform {

inline std::vector<char*> ArgumentVector(std::vector<std::string>& arguments) {
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace platform
