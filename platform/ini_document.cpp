#include "platform/ini_document.h"

#include <algorithm>

namespace platform {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The result points into the caller's text and must not outlive it; the views from SectionName and
// ParseKeyLine are bound in the same way.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The section name of a header line, or nullopt when the line is no header.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  line.remove_prefix(1);
  auto close = line.find(']');
  // Without a closing bracket the rest of the line is the name, and text behind a bracket is
  // ignored: "[ a ] x" and "[a" both name "a".
  if (close != std::string_view::npos) line = line.substr(0, close);
  return Trim(line);
}

struct KeyValue {
  std::string_view key;
  std::string_view value;
};

std::optional<KeyValue> ParseKeyLine(std::string_view line) {
  std::string_view trimmed = Trim(line);
  if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[') return std::nullopt;
  // The first "=" splits, so a value may hold more of them: "a = b=c" gives the key "a" and the
  // value "b=c".
  auto equals = trimmed.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return KeyValue{Trim(trimmed.substr(0, equals)), Trim(trimmed.substr(equals + 1))};
}

bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return LowerAscii(x) == LowerAscii(y);
         });
}

IniDocument::IniDocument(std::string_view bytes) {
  // Editors of other systems begin a UTF-8 file with a byte-order mark: it
  // is no part of the first line, and stays where it was.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (bytes.starts_with(kByteOrderMark)) {
    byte_order_mark_ = kByteOrderMark;
    bytes.remove_prefix(kByteOrderMark.size());
  }
  bool end_style_known = false;
  while (!bytes.empty()) {
    auto newline = bytes.find('\n');
    Line line;
    if (newline == std::string_view::npos) {
      line.text = std::string(bytes);
      bytes = {};
    } else {
      bool crlf = newline > 0 && bytes[newline - 1] == '\r';
      line.text = std::string(bytes.substr(0, crlf ? newline - 1 : newline));
      line.end = crlf ? "\r\n" : "\n";
      bytes.remove_prefix(newline + 1);
      if (!end_style_known) {
        new_line_end_ = line.end;
        end_style_known = true;
      }
    }
    lines_.push_back(std::move(line));
  }
}

std::optional<IniDocument::SectionRange> IniDocument::FindSection(std::string_view section) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    auto name = SectionName(lines_[i].text);
    // The first section of a name wins; a later one with the same name is not looked at.
    if (!name || !EqualsIgnoringCase(*name, section)) continue;
    size_t end = i + 1;
    while (end < lines_.size() && !SectionName(lines_[end].text)) ++end;
    return SectionRange{i, end};
  }
  return std::nullopt;
}

std::optional<size_t> IniDocument::FindKeyLine(const SectionRange& range,
                                               std::string_view key) const {
  for (size_t i = range.header + 1; i < range.end; ++i) {
    auto entry = ParseKeyLine(lines_[i].text);
    if (entry && EqualsIgnoringCase(entry->key, key)) return i;
  }
  return std::nullopt;
}

std::optional<std::string> IniDocument::Find(std::string_view section, std::string_view key) const {
  auto range = FindSection(section);
  if (!range) return std::nullopt;
  auto line = FindKeyLine(*range, key);
  if (!line) return std::nullopt;
  // FindKeyLine returns only lines that ParseKeyLine accepts, so the optional holds a value here.
  return std::string(ParseKeyLine(lines_[*line].text)->value);
}

const std::string& IniDocument::NewLineEnd() const { return new_line_end_; }

bool IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
  std::string_view trimmed_key = Trim(key);
  std::string_view trimmed_section = Trim(section);
  // The key rules mirror ParseKeyLine: a key that is empty, holds "=" or begins with ";" or "["
  // could not be found again under its name once written.
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) ||
      trimmed_section.find(']') != std::string_view::npos || trimmed_key.empty() ||
      trimmed_key.find('=') != std::string_view::npos || trimmed_key.front() == ';' ||
      trimmed_key.front() == '[') {
    return false;
  }
  auto range = FindSection(trimmed_section);
  if (range) {
    if (auto line = FindKeyLine(*range, trimmed_key)) {
      Line& existing = lines_[*line];
      // The key keeps the file's spelling and the line its end, but blanks around the key go: "
      // Baud = 9600" set to "1200" becomes "Baud=1200".
      existing.text = std::string(ParseKeyLine(existing.text)->key) + "=" + std::string(value);
      return true;
    }
    // A new key goes behind the section's last non-blank line, so the blank
    // line that separates it from the next section stays where it was.
    size_t insert_at = range->end;
    while (insert_at > range->header + 1 && Trim(lines_[insert_at - 1].text).empty()) --insert_at;
    // The line before may be the last of a file without a final line end; unless it gets one, the
    // new key would run on in the same line.
    if (lines_[insert_at - 1].end.empty()) lines_[insert_at - 1].end = NewLineEnd();
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insert_at),
                  Line{std::string(trimmed_key) + "=" + std::string(value), NewLineEnd()});
    return true;
  }
  if (!lines_.empty()) {
    if (lines_.back().end.empty()) lines_.back().end = NewLineEnd();
    // A blank line sets the new section off, unless the document already ends in one.
    if (!Trim(lines_.back().text).empty()) lines_.push_back(Line{"", NewLineEnd()});
  }
  lines_.push_back(Line{"[" + std::string(trimmed_section) + "]", NewLineEnd()});
  lines_.push_back(Line{std::string(trimmed_key) + "=" + std::string(value), NewLineEnd()});
  return true;
}

std::string IniDocument::Bytes() const {
  std::string bytes = byte_order_mark_;
  for (const Line& line : lines_) bytes += line.text + line.end;
  return bytes;
}

}  // namespace platform
