/*
 * Converts, checks and trims the texts and bytes that the program keeps, shows or sends. The
 * checking, escaping and code page functions walk a text through NextCodePoint, which moves their
 * position past one character, or past one byte where the bytes form none, so their loops end on
 * broken input too. The line break and script functions go byte by byte, which suits UTF-8 because
 * they look for ASCII characters, whose values no byte of a longer sequence has. Nothing is kept
 * between calls.
 */
#include "base/text_helpers.h"

#include <cstdio>
#include <iterator>

#include "platform/utf8.h"

namespace shell {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

size_t CharacterCount(std::string_view text) { return platform::Utf8Length(text); }

std::string CutToCapacity(std::string text, size_t capacity) {
  text.resize(platform::Utf8Prefix(text, capacity).size());
  return text;
}

namespace {

// The characters of bytes 0x80 to 0x9F; 0 where the code page has none.
constexpr char32_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char ToWindows1252(char32_t code) {
  // Codes below 0x80 and from 0xA0 to 0xFF equal their bytes, so only bytes 0x80 to 0x9F need the
  // table: U+20AC is at index 0 and gives 0x80. U+0000 returns here and so never matches a 0 slot
  // below.
  if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<char>(code);
  for (size_t i = 0; i < 32; ++i)
    if (kWindows1252High[i] == code) return static_cast<char>(0x80 + i);
  return '?';
}

}  // namespace

std::optional<char32_t> NextCodePoint(std::string_view text, size_t& at) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  // The caller keeps at below text.size(). The lead byte is passed before any check, so each
  // failure leaves at exactly one byte further on.
  unsigned char lead = byte(at++);
  if (lead < 0x80) return lead;
  size_t length = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
  if (lead < 0xC2 || lead > 0xF4) length = 0;
  if (length == 0 || at + length > text.size()) return std::nullopt;
  // The mask keeps the lead's own bits: 0x1F, 0x0F or 0x07 with one, two or three bytes to follow.
  // E2 82 AC gives 2, then 0x82, then 0x20AC.
  char32_t code = lead & (0x3F >> length);
  for (size_t i = 0; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  // Overlong forms, surrogates and what lies past Unicode are no characters.
  constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  if (code < kLeast[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
    return std::nullopt;
  // Moved only now that the whole sequence has passed the checks.
  at += length;
  return code;
}

bool IsUtf8(std::string_view text) {
  for (size_t at = 0; at < text.size();)
    if (!NextCodePoint(text, at)) return false;
  return true;
}

std::string WithReplacementCharacters(std::string_view text) {
  std::string valid;
  valid.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    size_t from = at;
    if (NextCodePoint(text, at))
      valid.append(text.substr(from, at - from));
    else
      valid += "\xEF\xBF\xBD";
  }
  return valid;
}

bool HasControlCharacter(std::string_view text) {
  for (size_t at = 0; at < text.size();)
    if (std::optional<char32_t> code = NextCodePoint(text, at); code && IsControlCode(*code))
      return true;
  return false;
}

std::string SizeInWords(uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " bytes";
  static const char* const kUnits[] = {"KB", "MB", "GB", "TB"};
  double size = static_cast<double>(bytes) / 1024;
  size_t unit = 0;
  // 1536 bytes give "1.5 KB". The units end at TB, so a larger size stays a count of TB.
  for (; size >= 1024 && unit + 1 < std::size(kUnits); ++unit) size /= 1024;
  char text[32];
  // Whole numbers from 10 on; a tenth below.
  std::snprintf(text, sizeof text, size < 10 ? "%.1f %s" : "%.0f %s", size, kUnits[unit]);
  return text;
}

std::string LineTimeInWords(uint32_t minutes, uint32_t bits_per_second) {
  return "about " + std::to_string(minutes) + " minutes at " + std::to_string(bits_per_second) +
         " bit/s";
}

std::string EscapedForTerminal(std::string_view text, bool keep_line_ends) {
  // The controls with a letter of their own, from BEL (7) to CR (13).
  constexpr std::string_view kLetters = "abtnvfr";
  std::string shown;
  shown.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    size_t from = at;
    std::optional<char32_t> code = NextCodePoint(text, at);
    bool control = !code || IsControlCode(*code);
    // Doubled so that a backslash of the text cannot be taken for the start of an escape.
    if (code == U'\\') {
      shown += "\\\\";
    } else if (!control || (code == U'\n' && keep_line_ends)) {
      shown.append(text.substr(from, at - from));
    } else if (code && *code >= 7 && *code <= 13) {
      shown += '\\';
      shown += kLetters[*code - 7];
    } else {
      // Each byte in octal, as ls -b writes it.
      for (size_t i = from; i < at; ++i) {
        // 0xE9 splits into 3, 5 and 1 and shows as \351; U+009B is the two bytes C2 9B and shows
        // as \302\233.
        auto byte = static_cast<unsigned char>(text[i]);
        shown += '\\';
        shown += static_cast<char>('0' + (byte >> 6));
        shown += static_cast<char>('0' + ((byte >> 3) & 7));
        shown += static_cast<char>('0' + (byte & 7));
      }
    }
  }
  return shown;
}

std::string ContinuedLines(std::string_view text, std::string_view indent) {
  std::string indented;
  for (size_t k = 0; k < text.size(); ++k) {
    indented += text[k];
    // A line feed at the very end begins no further line and gets no indent.
    if (text[k] == '\n' && k + 1 < text.size()) indented += indent;
  }
  return indented;
}

std::string ToWindows1252(std::string_view utf8) {
  std::string ansi;
  ansi.reserve(utf8.size());
  for (size_t at = 0; at < utf8.size();) {
    std::optional<char32_t> code = NextCodePoint(utf8, at);
    ansi += code ? ToWindows1252(*code) : '?';
  }
  return ansi;
}

std::string ScriptBytes(std::string_view script) {
  std::string bytes;
  for (size_t i = 0; i < script.size(); ++i) {
    if (script[i] == '%') continue;
    // The character after "^" is consumed here, before the pause test can see it: "^%" gives 0x25
    // & 0x1F = 0x05.
    if (script[i] == '^' && i + 1 < script.size()) {
      bytes += static_cast<char>(script[++i] & 0x1F);
      continue;
    }
    bytes += script[i];
  }
  return bytes;
}

std::string WithCrLf(std::string_view text) {
  std::string converted;
  for (size_t i = 0; i < text.size(); ++i) {
    // The test looks at the source text, so a CR LF already there passes unchanged.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) converted += '\r';
    converted += text[i];
  }
  return converted;
}

std::string WithoutCr(std::string_view text) {
  std::string lines;
  for (char c : text)
    if (c != '\r') lines += c;
  return lines;
}

void CrLfToStar(std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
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
  // A text of blanks alone ends with both positions at 0 and counts as changed; an empty text does
  // not.
  bool changed = begin != 0 || end != text.size();
  text = text.substr(begin, end - begin);
  return changed;
}

}  // namespace shell
