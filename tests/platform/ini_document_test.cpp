/*
 * Checks an IniDocument from outside: each test builds one from literal bytes, changes it with Set
 * where needed, and judges it by Find or by the exact result of Bytes. Find shows how the text is
 * understood, Bytes that line ends, comments and blank lines survive a change. For one test a
 * second, separately written parser reads the output, so that an error shared by Set and Find
 * would still show. The tests share no state.
 */
#include "platform/ini_document.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace platform {
namespace {

// An independent reader with the rules of the Windows profile functions:
// "[name]" opens a section, "key=value" lines belong to it, names compare
// without regard to case, blanks around names and values do not count, the
// first section and the first key of a name win, ";" lines are comments.
std::map<std::string, std::string> ReadLikeWindows(const std::string& bytes,
                                                   const std::string& section) {
  auto lower = [](std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  // Text of blanks only comes out empty: the first erase removes everything, then npos + 1 wraps
  // to 0 and the second erase has nothing to do. "\r" counts as a blank because getline splits at
  // "\n" alone.
  auto trim = [](std::string text) {
    const char* blanks = " \t\r";
    text.erase(0, text.find_first_not_of(blanks));
    text.erase(text.find_last_not_of(blanks) + 1);
    return text;
  };
  std::map<std::string, std::string> values;
  std::istringstream lines(bytes);
  std::string line;
  int state = 0;  // 0 before, 1 inside, 2 after the first matching section
  while (std::getline(lines, line)) {
    line = trim(line);
    if (!line.empty() && line[0] == '[') {
      // For "[S]" the bracket is found at 2, so one character is taken; without a "]" the count is
      // huge and the rest of the line is the name.
      std::string name = trim(line.substr(1, line.find(']') - 1));
      // This must come before the test for state 0: the other way round, a matching header would
      // open the section and close it at once.
      if (state == 1) state = 2;
      if (state == 0 && lower(name) == lower(section)) state = 1;
      continue;
    }
    if (state != 1 || line.empty() || line[0] == ';') continue;
    auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    // The split is at the first "=", so "equals=a=b=c" gives "a=b=c". emplace leaves an existing
    // key alone, which makes the first one win.
    values.emplace(lower(trim(line.substr(0, equals))), trim(line.substr(equals + 1)));
  }
  return values;
}

TEST(IniDocumentTest, ReadsByTheProfileRules) {
  IniDocument document(
      "; comment=not a key\r\n"
      "[Other]\r\n"
      "Key=other\r\n"
      "  [ zukora ]  \r\n"
      "  KEY  =  spaced value  \r\n"
      "key=second of its name\r\n"
      "NoEquals\r\n"
      "Empty=\r\n"
      "[Zukora]\r\n"
      "Late=ignored, the first section wins\r\n");
  EXPECT_EQ(document.Find("ZUKORA", "key"), "spaced value");
  EXPECT_EQ(document.Find("other", "KEY"), "other");
  // A key with nothing after "=" is present with an empty value, unlike a missing key, which gives
  // nullopt.
  EXPECT_EQ(document.Find("Zukora", "Empty"), "");
  EXPECT_EQ(document.Find("Zukora", "NoEquals"), std::nullopt);
  EXPECT_EQ(document.Find("Zukora", "Late"), std::nullopt);
  EXPECT_EQ(document.Find("Missing", "Key"), std::nullopt);
  EXPECT_EQ(document.Find("", "; comment"), std::nullopt);
}

TEST(IniDocumentTest, WritingKeepsEveryOtherLine) {
  const std::string original =
      "; settings of the slide service\r\n"
      "[First]\r\n"
      "A=1\r\n"
      "; kept comment\r\n"
      "\r\n"
      "[Second]\r\n"
      "b = 2\r\n"
      "\r\n"
      "\r\n"
      "[Third]\r\n"
      "C=3";
  IniDocument document(original);
  // The line keeps the file's spelling "b" but loses the blanks around "=".
  ASSERT_TRUE(document.Set("second", "B", "two"));
  // A new key goes below the section's last line that is not blank, here a comment, so the blank
  // line before the next header stays a separator.
  ASSERT_TRUE(document.Set("FIRST", "New", "added"));
  // "C=3" has no line end; it must get one before the blank line and the new header follow.
  ASSERT_TRUE(document.Set("Fourth", "D", "4"));
  EXPECT_EQ(document.Bytes(),
            "; settings of the slide service\r\n"
            "[First]\r\n"
            "A=1\r\n"
            "; kept comment\r\n"
            "New=added\r\n"
            "\r\n"
            "[Second]\r\n"
            "b=two\r\n"
            "\r\n"
            "\r\n"
            "[Third]\r\n"
            "C=3\r\n"
            "\r\n"
            "[Fourth]\r\n"
            "D=4\r\n");
}

TEST(IniDocumentTest, WhatItWritesReadsBackTheWindowsWay) {
  IniDocument document("[Zukora ToZUK-Windows]\nR=1200/T/COM1:/STANDARD\n");
  // Keys are in lower case because ReadLikeWindows returns them so. "r" must replace the existing
  // "R" line: were it added below, the first would win and the old value be read.
  const std::map<std::string, std::string> written = {
      {"r", "2400/P/COM2:/SPECIAL"},
      {"compression", "1/\\/tmp\\/"},
      {"shipto", "Zukora/Jane Doe//1 Main St.//Syracuse/NY/13088/315 555 0100/"},
      {"empty", ""},
      {"equals", "a=b=c"}};
  for (const auto& [key, value] : written)
    ASSERT_TRUE(document.Set("zukora toZUK-windows", key, value));
  EXPECT_EQ(ReadLikeWindows(document.Bytes(), "Zukora ToZUK-Windows"), written);
  for (const auto& [key, value] : written)
    EXPECT_EQ(document.Find("Zukora ToZUK-Windows", key), value);
}

TEST(IniDocumentTest, RefusesWhatWouldChangeTheFileStructure) {
  IniDocument document("[S]\nK=v\n");
  const std::string before = document.Bytes();
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  };
  // Written out, "K=" would read back as key "K" with value "=v", ";K" as a comment and "[K" as a
  // header, while "S]" would end the section name early.
  for (const Case& c : {Case{"S", "K", "v\n[S]\nR=injected"}, Case{"S", "K", "v\rw"},
                        Case{"S", "K=", "v"}, Case{"S", "", "v"}, Case{"S", ";K", "v"},
                        Case{"S", "[K", "v"}, Case{"S]", "K", "v"}, Case{"S\n", "K", "v"}}) {
    EXPECT_FALSE(document.Set(c.section, c.key, c.value)) << c.section << "|" << c.key;
  }
  EXPECT_EQ(document.Bytes(), before);
}

// A profile an editor of another system saved with a byte-order mark reads
// as without, and keeps its mark when written.
TEST(IniDocumentTest, AByteOrderMarkIsReadPastAndKept) {
  // The mark stands before the "[", so unless it is skipped the first line does not begin as a
  // header and its section is not found.
  IniDocument document("\xEF\xBB\xBF[Zukora ToZUK-Windows]\r\nShipTo=Jane Doe\r\n");
  EXPECT_EQ(document.Find("Zukora ToZUK-Windows", "ShipTo"), "Jane Doe");
  ASSERT_TRUE(document.Set("Zukora ToZUK-Windows", "Extension", "CPS"));
  EXPECT_EQ(document.Bytes(),
            "\xEF\xBB\xBF[Zukora ToZUK-Windows]\r\nShipTo=Jane Doe\r\nExtension=CPS\r\n");
}

TEST(IniDocumentTest, NewFileAndUnterminatedLastLine) {
  IniDocument empty;
  ASSERT_TRUE(empty.Set("S", "K", "v"));
  EXPECT_EQ(empty.Bytes(), "[S]\nK=v\n");

  // Without a line end added first, the new key would run into the old value as "K=vL=w".
  IniDocument unterminated("[S]\nK=v");
  ASSERT_TRUE(unterminated.Set("S", "L", "w"));
  EXPECT_EQ(unterminated.Bytes(), "[S]\nK=v\nL=w\n");
}

}  // namespace
}  // namespace platform
