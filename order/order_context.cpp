/*
 * Turns edit text into range-checked numbers and forwards section and focus requests to the
 * settings and the dialog.
 */
#include "order/order_context.h"

#include "resources/string_table.h"

namespace order {

const std::string& OrderContext::section() const { return settings.section(); }

// Ignores spaces around the digits but not between them: " 42 " gives 42, "4 2" gives nullopt.
// 65535 is accepted, 65536 is not.
std::optional<unsigned> ReadUnsigned(const platform::Window& dialog, int id) {
  std::string text = dialog.GetText(id, 32);
  size_t begin = text.find_first_not_of(' ');
  size_t end = text.find_last_not_of(' ');
  // Must precede the loop: for blank text end is npos too, which is no usable bound.
  if (begin == std::string::npos) return std::nullopt;
  unsigned long value = 0;
  for (size_t i = begin; i <= end; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(text[i] - '0');
    if (value > 0xffff) return std::nullopt;  // what a 16-bit edit number holds
  }
  return static_cast<unsigned>(value);
}

void EDITTABSCPROC(platform::Window& dialog, int id) { dialog.CollapseSelectionOnFocusOut(id); }

}  // namespace order
