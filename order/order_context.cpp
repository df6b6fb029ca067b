/*
 * Thin helpers for the order dialogs: the settings section is passed through by reference, and an
 * edit's number is read through ParseEditNumber.
 */
#include "order/order_context.h"

#include "order/order_rules.h"
#include "resources/string_table.h"

namespace order {

const std::string& OrderContext::section() const { return settings.section(); }

std::optional<unsigned> ReadUnsigned(const platform::Window& dialog, int id) {
  return ParseEditNumber(dialog.GetText(id, 32));
}

void EDITTABSCPROC(platform::Window& dialog, int id) { dialog.CollapseSelectionOnFocusOut(id); }

}  // namespace order
