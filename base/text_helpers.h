// Small text and byte helpers shared by the records and the header file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

// Characters of a UTF-8 text (not its bytes).
size_t CharacterCount(std::string_view text);

// The text cut to at most capacity characters, never inside one.
std::string CutToCapacity(std::string text, size_t capacity);

// The code point at text[at], at moved past it; nullopt for a byte that
// begins no well-formed UTF-8 sequence (at moved past that byte alone).
std::optional<char32_t> NextCodePoint(std::string_view text, size_t& at);
bool IsUtf8(std::string_view text);
// The text with each byte that is not UTF-8 replaced by U+FFFD.
std::string WithReplacementCharacters(std::string_view text);

// A control character: C0, DEL or C1 (which a terminal may take as the
// start of a command, as it does ESC).
constexpr bool IsControlCode(char32_t code) {
  return code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0);
}
// Whether the text holds one (as a character; a byte that is not UTF-8 is
// no character).
bool HasControlCharacter(std::string_view text);

// The text as a terminal may show it, as ls does: each control character
// (C0, DEL, C1) and each byte that is not UTF-8 as a backslash escape (\n,
// \033, \351), a backslash doubled; line ends kept when asked.
std::string EscapedForTerminal(std::string_view text, bool keep_line_ends = false);

// A size for a reader: "840 bytes", "58 KB", "26.5 MB", "1.2 GB" (of 1,024).
std::string SizeInWords(uint64_t bytes);
// An order's time on the line for a reader: "about 13 minutes at 1200 bit/s".
std::string LineTimeInWords(uint32_t minutes, uint32_t bits_per_second);

// Every line of the text after its first begins with indent.
std::string ContinuedLines(std::string_view text, std::string_view indent);

// A UTF-8 text as Windows-1252 bytes, the code page the bureau reads: each
// character it has becomes its byte, any other (and a broken sequence) "?".
std::string ToWindows1252(std::string_view utf8);

// The bytes a modem-script text sends: "^" and a character is that control
// character (^M and ^m CR, ^% 0x05), "%" is a pause and sends nothing, a "^"
// at the end is sent as it is.
std::string ScriptBytes(std::string_view script);

// Each LF not after a CR gets one before it: the line breaks of the edit
// controls and the order header.
std::string WithCrLf(std::string_view text);
// The text without its CRs: its lines as a terminal prints them.
std::string WithoutCr(std::string_view text);

// Each CR LF pair becomes one "*"; a lone CR or LF stays.
void CrLfToStar(std::string& text);

// Removes trailing, then leading blanks and tabs; true when something went.
bool TrimBlanks(std::string& text);

}  // namespace shell
