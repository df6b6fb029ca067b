/*
 * Checks the reading and writing of lists kept in one string, with "/" between fields and "\" as
 * the escape. Reading goes from position to position and writing from room to room: each call
 * returns what the next one needs. The last test writes a list and reads it back.
 */
#include "base/field_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace shell {
namespace {

// Reads a fixed number of fields, even past the end of the text, where each further field is
// empty.
std::vector<std::string> Fields(std::string_view text, size_t size, int count) {
  std::vector<std::string> fields;
  size_t position = 0;
  for (int i = 0; i < count; ++i) {
    std::string field;
    position = NextField(text, position, field, size);
    fields.push_back(field);
  }
  return fields;
}

// The size includes a place for a terminator, so 3 keeps two characters and 0 keeps none.
TEST(NextFieldTest, DecodesEscapesCutsAndRunsPastTheEnd) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Fields("1/C:\\\\", 80, 4), (V{"1", "C:\\", "", ""}));
  EXPECT_EQ(Fields("a\\/b/c\\\\d/", 80, 3), (V{"a/b", "c\\d", ""}));
  EXPECT_EQ(Fields("abcdef/xy", 3, 2), (V{"ab", "xy"}));  // the cut skips the rest
  EXPECT_EQ(Fields("ab\\", 80, 2), (V{"ab", ""}));        // a last "\" ends the field
  EXPECT_EQ(Fields("//x", 80, 3), (V{"", "", "x"}));
  EXPECT_EQ(Fields("abc", 0, 1), (V{""}));
  // Sizes count characters: two-byte characters are kept or left whole.
  EXPECT_EQ(Fields("\xc3\xa9\xc3\xa9\xc3\xa9/x", 3, 2), (V{"\xc3\xa9\xc3\xa9", "x"}));
}

TEST(AppendFieldTest, TheRoomCountsCharacters) {
  std::string text;
  EXPECT_EQ(AppendField(text, "\xc3\xa9\xc3\xa9\xc3\xa9", 2), 0);
  EXPECT_EQ(text, "\xc3\xa9\xc3\xa9");
}

// Escapes and the separator are paid from the same room: "A/B" takes five characters of 10 and
// leaves 5. When "abc" uses up a room of 3, no separator follows. In "a/b" with room 2, the escape
// needs two places and one is left, so the separator takes it.
TEST(AppendFieldTest, EscapesAndSharesOneRoom) {
  std::string text;
  EXPECT_EQ(AppendField(text, "A/B", 10), 5);
  EXPECT_EQ(text, "A\\/B/");

  struct Case {
    const char* field;
    int room;
    const char* text;
    int left;
  };
  for (const Case& c : {Case{"abc", 3, "abc", 0}, Case{"abc", 2, "ab", 0},
                        Case{"a/b", 2, "a/", 0},  // the escape does not fit: the field ends
                        Case{"\\", 2, "\\\\", 0}, Case{"", 1, "/", 0}, Case{"x", 0, "", 0}}) {
    std::string out;
    EXPECT_EQ(AppendField(out, c.field, c.room), c.left) << c.field << " " << c.room;
    EXPECT_EQ(out, c.text) << c.field << " " << c.room;
  }
}

// The empty field must survive between two separators, and the last must be read without one after
// it.
TEST(FieldListTest, RoundTrip) {
  const std::vector<std::string> fields = {"1", "/tmp/", "C:\\", "a\\/b", "", "last"};
  std::string text;
  int room = 79;
  for (const auto& field : fields) room = AppendField(text, field, room);
  text.pop_back();  // writers drop the last separator
  EXPECT_EQ(Fields(text, 80, 6), fields);
}

}  // namespace
}  // namespace shell
