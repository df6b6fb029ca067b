#include "base/field_list.h"

#include "platform/utf8.h"

namespace shell {

// Capacities and rooms count characters: the bytes of one UTF-8 character
// are taken or left together.
size_t NextField(std::string_view text, size_t position, std::string& destination, size_t size) {
  destination.clear();
  size_t capacity = size == 0 ? 0 : size - 1;
  size_t characters = 0;
  bool taking = true;
  while (position < text.size()) {
    char c = text[position++];
    if (c == '/') break;
    if (c == '\\') {
      if (position == text.size()) break;
      c = text[position++];
    }
    if (!platform::IsUtf8Continuation(c)) taking = characters++ < capacity;
    if (taking) destination += c;
  }
  return position;
}

int AppendField(std::string& text, std::string_view field, int room) {
  for (char c : field) {
    if (platform::IsUtf8Continuation(c)) {  // the rest of a character begun
      text += c;
      continue;
    }
    if (room <= 0) break;
    if (c == '/' || c == '\\') {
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
