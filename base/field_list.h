// The text form of list-valued settings: each field followed by "/", with "\"
// in front of a "/" or "\" inside a field; the writers drop the last "/".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace shell {

// Decodes the field that starts at position into destination, keeping at most
// size - 1 characters (the rest of the field is skipped). Returns the position
// behind the field's "/", or the end of the text. Past the last field every
// field is empty.
size_t NextField(std::string_view text, size_t position, std::string& destination, size_t size);

// Appends field and its "/" to text within room places (the final NUL not
// counted) and returns the room left. An escaped character that no longer
// fits ends the field. Callers pass the room of the previous call on.
int AppendField(std::string& text, std::string_view field, int room);

// The fields written with one shared room, the separator after the last one
// dropped, as list-valued settings are stored.
std::string StoredFieldList(const std::vector<std::string>& fields, int room);

// A list of fields read one after the other.
class FieldReader {
 public:
  explicit FieldReader(std::string_view text) : text_(text) {}
  std::string Next(size_t size) {
    std::string field;
    position_ = NextField(text_, position_, field, size);
    return field;
  }

 private:
  std::string_view text_;
  size_t position_ = 0;
};

}  // namespace shell
