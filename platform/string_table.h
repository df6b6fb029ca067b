// The program's numbered texts, looked up as the resource loader of the
// original platform did: a text is cut to the caller's buffer, a missing one
// yields nothing.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

struct StringEntry {
  unsigned id;
  std::string_view text;
};

class StringTable {
 public:
  // entries must be sorted by id.
  explicit StringTable(std::span<const StringEntry> entries) : entries_(entries) {}

  // The text cut to size - 1 characters (a buffer of size bytes); nullopt for a
  // missing text or a buffer of size 0.
  std::optional<std::string> Load(unsigned id, size_t size = 512) const;
  bool Has(unsigned id) const { return Find(id).has_value(); }

 private:
  std::optional<std::string_view> Find(unsigned id) const;
  std::span<const StringEntry> entries_;
};

}  // namespace platform
