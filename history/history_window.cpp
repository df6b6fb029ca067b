/*
 * Shows the recorded orders in a modal dialog and prepares a chosen one to be sent again. The
 * orders are read once before the dialog opens, and its procedure finds the selected one by
 * matching list rows to positions in that vector. Send Again compares the order's files with their
 * records, then changes the shown directory, the marks and the customer's instructions. Success
 * travels back through a flag that the procedure sets.
 */
#include "history/history_window.h"

#include <vector>

#include "base/text_helpers.h"
#include "history/order_text.h"
#include "platform/path_parts.h"
#include "resources/control_ids.h"
#include "resources/string_table.h"

namespace history {
namespace {

using platform::Message;
using platform::MessageKind;
using platform::Window;
using namespace resources;

// Tabs part the five columns, which the dialog's four tab stops line up; an order without a number
// shows "-".
std::string Row(const OrderRecord& order) {
  return StartedShort(order) + "\t" + std::string(WayName(order.way)) + "\t" +
         order.order_number.value_or("-") + "\t" + std::to_string(order.files.size()) + "\t" +
         std::string(OutcomeName(order.outcome));
}

// The selected order; null when none is.
const OrderRecord* Selected(const std::vector<OrderRecord>& orders, Window& dialog) {
  // Row k stands for orders[k]: the rows are added in the vector's order, and the vector stays
  // unchanged while the dialog runs.
  for (size_t k = 0; k < orders.size(); ++k)
    if (dialog.ListIsSelected(kHistoryList, static_cast<int>(k))) return &orders[k];
  return nullptr;
}

// With no row selected the details are emptied and both buttons disabled.
void ShowSelected(const std::vector<OrderRecord>& orders, Window& dialog) {
  const OrderRecord* order = Selected(orders, dialog);
  // The edit control breaks lines at CR LF.
  dialog.SetText(kHistoryDetails, order ? shell::WithCrLf(OrderDetailsText(*order)) : "");
  dialog.Enable(kHistorySendAgain, order != nullptr);
  dialog.Enable(kHistoryCopy, order != nullptr);
}

// Empty return, priority and mount values leave the customer's present ones, while the other
// fields are overwritten even by empty text. Return and mount take just the first character of the
// recorded text.
void TakeInstructions(const OrderRecord& order, order::CustomerData& customer) {
  const Instructions& given = order.instructions;
  order::OrderInstructions& instructions = customer.order;
  order::ChooseWay(instructions, WayToSendAgain(order.way));
  if (!given.return_via.empty()) instructions.ReturnVia = given.return_via.front();
  if (!given.priority.empty()) instructions.Priority = given.priority;
  if (!given.mounts.empty()) instructions.MountCode = given.mounts.front();
  instructions.RushCode = given.rush_code;
  instructions.CustomServices = given.services;
  instructions.CourierName = given.courier;
  instructions.CourierAccount = given.courier_account;
  customer.billing.PONumber = given.purchase_order;
}

intptr_t HistoryDialogProcedure(HistoryWindowContext& context,
                                const std::vector<OrderRecord>& orders, bool& marked,
                                Window& dialog, const Message& message) {
  if (message.kind == MessageKind::kInitDialog) {
    shell::CentreDialog(context.desktop, dialog);
    dialog.SetTabStops(kHistoryList, {74, 118, 158, 186});
    for (const OrderRecord& order : orders) dialog.ListAdd(kHistoryList, Row(order));
    if (!orders.empty()) dialog.ListSetSelected(kHistoryList, 0, true);
    // Called directly so that details and buttons are right from the start, also for an empty
    // history.
    ShowSelected(orders, dialog);
    dialog.SetFocus(kHistoryList);
    return 0;
  }
  if (message.kind != MessageKind::kCommand) return 0;
  switch (message.id) {
    case kHistoryList:
      if (message.notification == platform::kListSelectionChange) ShowSelected(orders, dialog);
      return 1;
    case kHistorySendAgain:
      // When nothing was marked, the dialog stays open for another choice.
      if (const OrderRecord* order = Selected(orders, dialog);
          order != nullptr && MarkOrderAgain(context, *order, dialog.handle())) {
        marked = true;
        dialog.End(1);
      }
      return 1;
    case kHistoryCopy:
      if (!context.desktop.ui.SetClipboardText(dialog.GetText(kHistoryDetails, 1 << 20)))
        context.messenger.ShowWarning(dialog.handle(), kTextCannotSaveClipboard);
      return 1;
    case platform::kIdOk:
    case platform::kIdCancel:
      dialog.End(0);
      return 1;
  }
  return 0;
}

}  // namespace

// Whatever can refuse comes before the first change, so false leaves the settings, the list and
// the customer's record as they were.
bool MarkOrderAgain(HistoryWindowContext& context, const OrderRecord& order,
                    platform::WindowHandle owner) {
  std::vector<const FileRecord*> unchanged;
  std::string changed;
  for (const FileRecord& file : order.files) {
    // The comparison goes by the SHA-256 of the file's content, so a new write date alone does not
    // count as a change.
    FileNow now = CompareWithRecord(file);
    if (now == FileNow::kUnchanged) {
      unchanged.push_back(&file);
      continue;
    }
    // Builds one line for the question, such as "a.ppt (changed), b.ppt (missing)".
    changed += (changed.empty() ? "" : ", ") + file.name +
               (now == FileNow::kChanged      ? " (changed)"
                : now == FileNow::kNotRegular ? " (not a regular file)"
                                              : " (missing)");
  }
  std::string id = std::to_string(order.id);
  if (unchanged.empty()) {
    context.messenger.ShowWarning(owner, kTextNoFileLeft, id);
    return false;
  }
  if (!changed.empty() &&
      context.messenger.AskYesNo(owner, kTextFilesChangedSince, 2, id, changed) != platform::kIdYes)
    return false;
  // An order's files lie in one directory: the list shows it.
  context.settings.current_directory =
      std::string(platform::DirectoryPart(unchanged.front()->path));
  // Scanned without a redraw: clearing the marks and each mark redraw it.
  context.files.RefreshFileList(true, false);
  // The new directory must be listed by now, since SetMix finds only listed names. A mix left on
  // another file would make it part of the next Send.
  context.files.ClearAllMixes();
  for (const FileRecord* file : unchanged) {
    orderdata::ProductMix mix;
    std::copy(file->mix.begin(), file->mix.end(), mix.counts.begin());
    context.files.SetMix(file->name, mix);
  }
  TakeInstructions(order, context.customer);
  return true;
}

bool ShowOrderHistory(HistoryWindowContext& context) {
  OrderHistory* orders = context.recorder ? context.recorder->history() : nullptr;
  if (orders == nullptr) {
    context.messenger.ShowWarning(context.desktop.main_window, kTextHistoryNotKept,
                                  context.recorder ? context.recorder->path() : "",
                                  "it cannot be opened");
    return false;
  }
  std::vector<OrderRecord> listed = orders->List({});
  bool marked = false;
  shell::RunModalDialog(context.desktop, "DLG_HISTORY",
                        [&](Window& dialog, const Message& message) {
                          return HistoryDialogProcedure(context, listed, marked, dialog, message);
                        });
  return marked;
}

}  // namespace history
