/*
 * Small text and byte routines, in which a UTF-8 character counts as one however many bytes it
 * takes.
 */
#include "shell/core/text_helpers.h"

#include <cstring>

namespace shell {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

size_t CharacterCount(std::string_view text) {
  size_t count = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

std::string CutToCapacity(std::string text, size_t capacity) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Continuation bytes are skipped, so the cut falls before a character's first byte: "aéb" at
    // capacity 2 keeps the three bytes of "aé".
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (count++ == capacity) {
      text.resize(i);
      break;
    }
  }
  return text;
}

void CrLfToStar(std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A lone carriage return or line feed is kept.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      result += '*';
      ++i;
    } else {
      result += text[i];
    }
  }
  text = std::move(result);
}

bool TrimBlanks(std::string& text) {
  size_t end = text.size();
  while (end > 0 && IsBlank(text[end - 1])) --end;
  size_t begin = 0;
  while (begin < end && IsBlank(text[begin])) ++begin;
  bool changed = begin != 0 || end != text.size();
  text = text.substr(begin, end - begin);
  return changed;
}

// Bytes compare as signed, so 0x80 and above sort before ASCII.
int CompareBytes(const void* a, const void* b, size_t length) {
  const auto* left = static_cast<const signed char*>(a);
  const auto* right = static_cast<const signed char*>(b);
  for (size_t i = 0; i < length; ++i) {
    if (left[i] != right[i]) return left[i] < right[i] ? -1 : 1;
  }
  return 0;
}

void MoveBytes(void* destination, const void* source, size_t length) {
  // memmove may not be given null pointers, even for length 0.
  if (length != 0) std::memmove(destination, source, length);
}

// The list ends with an empty string, which is also the answer when n runs past the end.
std::string_view ListTextAt(const char* list, size_t n) {
  while (n > 0 && *list != '\0') {
    list += std::strlen(list) + 1;
    --n;
  }
  return list;
}

}  // namespace shell
