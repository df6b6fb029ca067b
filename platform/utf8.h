// Texts are UTF-8 here, and every limit counts characters, not bytes.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

inline bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

inline size_t Utf8Length(std::string_view text) {
  size_t count = 0;
  for (char c : text) count += !IsUtf8Continuation(c);
  return count;
}

// The first characters of the text, never ending inside one.
inline std::string_view Utf8Prefix(std::string_view text, size_t characters) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsUtf8Continuation(text[i])) continue;
    if (count++ == characters) return text.substr(0, i);
  }
  return text;
}

}  // namespace platform
