/*
 * Checks the helpers that rewrite text for a terminal, a display or a modem. Each test is a table
 * of inputs and exact results. CrLfToStar and TrimBlanks change the string in place, so those
 * tests work on a copy; the others return a new string.
 */
#include "base/text_helpers.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

// What a terminal would act on is shown as ls shows it; what is plain
// UTF-8 stays, and bytes that are not UTF-8 never pass as a character.
TEST(TextHelpersTest, ControlsAndBrokenBytesAreEscapedForTheTerminal) {
  struct Case {
    // A std::string rather than a pointer, so that a row can hold a NUL byte.
    std::string text;
    const char* shown;
    bool utf8;
  };
  // Escaping and validity are separate questions: U+009B is valid UTF-8 yet comes out as \302\233,
  // because a terminal could act on it. Bytes without a letter escape are written as three octal
  // digits.
  for (const Case& c : {
           Case{"plain.cps", "plain.cps", true},
           Case{"Ünïcödé €.cps", "Ünïcödé €.cps", true},
           Case{"a\nb\tc\rd\ae", "a\\nb\\tc\\rd\\ae", true},
           Case{"\x1b[31mred\x7f", "\\033[31mred\\177", true},
           Case{"csi\xc2\x9b", "csi\\302\\233", true},  // U+009B, a C1 control
           Case{"back\\slash", "back\\\\slash", true},
           Case{"R\xe9sum\xe9", "R\\351sum\\351", false},
           Case{"\xc0\xaf overlong", "\\300\\257 overlong", false},
           Case{"\xed\xa0\x80 surrogate", "\\355\\240\\200 surrogate", false},
           Case{"cut \xe2\x82", "cut \\342\\202", false},
           Case{std::string("nul\0", 4), "nul\\000", true},
       }) {
    EXPECT_EQ(EscapedForTerminal(c.text), c.shown) << c.shown;
    EXPECT_EQ(IsUtf8(c.text), c.utf8) << c.shown;
  }
  // The second argument lets line feeds through; the escape character is still rewritten.
  EXPECT_EQ(EscapedForTerminal("two\nlines\x1b", true), "two\nlines\\033");
  // Each stray byte becomes one U+FFFD.
  EXPECT_EQ(WithReplacementCharacters("R\xe9sum\xe9.cps"), "R\uFFFDsum\uFFFD.cps");
  EXPECT_TRUE(IsUtf8(WithReplacementCharacters("\xff\xfe\xc0\xaf")));
}

TEST(TextHelpersTest, CrLfToStar) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Only the pair CR LF becomes a star. In "\n\r\n\r" that is the middle two, and the lone LF and
  // CR around it stay.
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
    // The result tells whether anything was removed, so an empty text gives false and a text of
    // blanks gives true.
    EXPECT_EQ(TrimBlanks(text), c.changed) << '"' << c.text << '"';
    EXPECT_EQ(text, c.expected);
  }
}

TEST(TextHelpersTest, ScriptBytesAreWhatAModemScriptSends) {
  struct Case {
    const char* script;
    const char* bytes;
  };
  // A caret turns the next character into a control code, in either case: ^M and ^m are both CR,
  // and ^% is 0x05. A percent sign without a caret sends nothing, and a caret at the end stays.
  for (const Case& c : {Case{"^MATZ^M%%%", "\rATZ\r"}, Case{"^m", "\r"}, Case{"^%", "\x05"},
                        Case{"AT^", "AT^"}, Case{"PA^JSS", "PA\nSS"}, Case{"", ""}})
    EXPECT_EQ(ScriptBytes(c.script), c.bytes) << c.script;
}

}  // namespace
}  // namespace shell
