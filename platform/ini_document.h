// In-memory form of a profile (INI) file that reads like the Windows profile
// functions and writes without disturbing any line it does not own.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class IniDocument {
 public:
  IniDocument() = default;
  explicit IniDocument(std::string_view bytes);

  // The trimmed value of key in section; nullopt when either is absent.
  std::optional<std::string> Find(std::string_view section, std::string_view key) const;

  // Replaces the key's value or adds the key (and its section when missing).
  // Returns false, changing nothing, for names or values that would alter the
  // structure of the file (line breaks, a "]" in a section name, an "=" in a key).
  bool Set(std::string_view section, std::string_view key, std::string_view value);

  std::string Bytes() const;

 private:
  struct Line {
    std::string text;  // without its line end
    std::string end;   // "\r\n", "\n" or "" (last line without one)
  };
  // Index range [begin, end) of the lines that belong to a section's body.
  struct SectionRange {
    size_t header;
    size_t end;
  };

  std::optional<SectionRange> FindSection(std::string_view section) const;
  std::optional<size_t> FindKeyLine(const SectionRange& range, std::string_view key) const;
  const std::string& NewLineEnd() const;

  std::string byte_order_mark_;  // as the file began, or empty
  std::vector<Line> lines_;
  std::string new_line_end_ = "\n";
};

// Case-insensitive comparison for ASCII letters, as the profile functions do.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace platform
