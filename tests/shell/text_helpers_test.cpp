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
