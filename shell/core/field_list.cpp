#include "shell/core/field_list.h"

namespace shell {

// Reads one field up to an unescaped slash and returns the position after it. size counts a
// terminator's place, and characters beyond it are consumed but dropped. From "Main\/West/555" it
// takes "Main/West" and returns 11.
size_t NextField(std::string_view text, size_t position, std::string& destination, size_t size) {
  destination.clear();
  size_t capacity = size == 0 ? 0 : size - 1;
  while (position < text.size()) {
    char c = text[position++];
    if (c == '/') break;
    if (c == '\\') {
      if (position == text.size()) break;
      c = text[position++];
    }
    if (destination.size() < capacity) destination += c;
  }
  return position;
}

int AppendField(std::string& text, std::string_view field, int room) {
  for (char c : field) {
    if (room <= 0) break;
    if (c == '/' || c == '\\') {
      // An escape pair is not split: "a/b" with room 2 becomes "a/".
      if (room == 1) break;
      text += '\\';
      --room;
    }
    text += c;
    --room;
  }
  if (room > 0) {
    text += '/';
    --room;
  }
  return room;
}

std::string StoredFieldList(const std::vector<std::string>& fields, int room) {
  std::string text;
  for (const std::string& field : fields) room = AppendField(text, field, room);
  if (!text.empty() && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace shell
