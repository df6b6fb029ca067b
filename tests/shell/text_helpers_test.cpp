#include "shell/core/text_helpers.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

TEST(TextHelpersTest, CrLfToStar) {
  struct Case {
    const char* text;
    const char* expected;
  };
  for (const Case& c : {Case{"a\r\nb\r\n", "a*b*"}, Case{"a\rb\nc", "a\rb\nc"},
                        Case{"\n\r\n\r", "\n*\r"}, Case{"", ""}}) {
    std::string text = c.text;
    CrLfToStar(text);
    EXPECT_EQ(text, c.expected);
  }
}

TEST(TextHelpersTest, TrimBlanks) {
  struct Case {
    const char* text;
    const char* expected;
    bool changed;
  };
  for (const Case& c :
       {Case{"  a b \t", "a b", true}, Case{"ab", "ab", false}, Case{"   ", "", true},
        Case{"\t", "", true}, Case{"", "", false}, Case{" x", "x", true}}) {
    std::string text = c.text;
    EXPECT_EQ(TrimBlanks(text), c.changed) << '"' << c.text << '"';
    EXPECT_EQ(text, c.expected);
  }
}

TEST(TextHelpersTest, CompareBytesAsSignedValues) {
  EXPECT_EQ(CompareBytes("abc", "abd", 2), 0);
  EXPECT_EQ(CompareBytes("abc", "abd", 3), -1);
  EXPECT_EQ(CompareBytes("b", "a", 1), 1);
  EXPECT_EQ(CompareBytes("x", "y", 0), 0);
  EXPECT_EQ(CompareBytes("\x80", "\x01", 1), -1);  // 0x80 is negative
}

TEST(TextHelpersTest, MoveBytesHandlesOverlap) {
  char forward[] = "abcdef";
  MoveBytes(forward, forward + 2, 4);
  EXPECT_STREQ(forward, "cdefef");
  char backward[] = "abcdef";
  MoveBytes(backward + 2, backward, 4);
  EXPECT_STREQ(backward, "ababcd");
}

TEST(TextHelpersTest, ListTextAt) {
  const char list[] = "first\0second\0\0";
  EXPECT_EQ(ListTextAt(list, 0), "first");
  EXPECT_EQ(ListTextAt(list, 1), "second");
  EXPECT_EQ(ListTextAt(list, 2), "");
  EXPECT_EQ(ListTextAt(list, 9), "");
}

TEST(TextHelpersTest, ScriptBytesAreWhatAModemScriptSends) {
  struct Case {
    const char* script;
    const char* bytes;
  };
  for (const Case& c : {Case{"^MATZ^M%%%", "\rATZ\r"}, Case{"^m", "\r"}, Case{"^%", "\x05"},
                        Case{"AT^", "AT^"}, Case{"PA^JSS", "PA\nSS"}, Case{"", ""}})
    EXPECT_EQ(ScriptBytes(c.script), c.bytes) << c.script;
}

}  // namespace
}  // namespace shell
