// The two parts of a native path: the directory, which keeps its "/", and
// the name behind it.
#pragma once

#include <string_view>

namespace platform {

// The text behind the last "/": the whole path when there is none.
inline std::string_view FileNamePart(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The text up to and including the last "/": empty when there is none.
inline std::string_view DirectoryPart(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

}  // namespace platform
