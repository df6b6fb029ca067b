/*
 * Finds texts by binary search over entries sorted by id, and copies out what fits the caller's
 * buffer.
 */
#include "platform/string_table.h"

#include <algorithm>

namespace platform {

std::optional<std::string_view> StringTable::Find(unsigned id) const {
  auto it =
      std::lower_bound(entries_.begin(), entries_.end(), id,
                       [](const StringEntry& entry, unsigned wanted) { return entry.id < wanted; });
  // For an absent id the search stops at the next higher one or the end.
  if (it == entries_.end() || it->id != id) return std::nullopt;
  return it->text;
}

std::optional<std::string> StringTable::Load(unsigned id, size_t size) const {
  auto text = Find(id);
  if (!text || size == 0) return std::nullopt;
  return std::string(text->substr(0, size - 1));
}

}  // namespace platform
