/*
 * Runs two modal forms over the order in the context: one for the counts of the product mix, one
 * for how the order is sent, returned and prioritised. Both fill their controls on opening and
 * copy them back on OK, where the mix is also applied to the selected files and the instructions
 * pass through ApplyInstructions. The order dialog moves its own radio marks, by ranges of
 * consecutive control ids. Both OK paths store the courier details through SaveCourier.
 */
#include "order/instruction_dialogs.h"

#include "order/order_rules.h"
#include "resources/control_ids.h"
#include "base/text_helpers.h"

namespace order {
namespace {

using namespace resources;  // the control ids

using platform::Message;
using platform::MessageKind;
using platform::Window;

// The ids from first to last must be consecutive and belong to one group, since every one but
// marked is unchecked.
void MarkOneOf(Window& dialog, int first, int last, int marked) {
  for (int id = first; id <= last; ++id) dialog.SetChecked(id, id == marked);
}

// Shows the courier details while Courier is marked, blank otherwise;
// taking over keeps what was typed before the edits are blanked.
void UpdateCourierFields(OrderContext& context, Window& dialog, bool take_over) {
  OrderInstructions& order = context.data.order;
  // take_over must be false while the edits are blank or not yet filled, or the empty texts would
  // replace the courier kept in the order. What is taken over stays there even if the dialog is
  // cancelled.
  if (take_over) {
    order.CourierName = dialog.GetText(kCourierName, kCourierNameLimit + 1);
    order.CourierAccount = dialog.GetText(kCourierAccount, kCourierAccountLimit + 1);
  }
  bool courier = dialog.IsChecked(kCourier);
  dialog.SetText(kCourierName, courier ? order.CourierName : "");
  dialog.SetText(kCourierAccount, courier ? order.CourierAccount : "");
  for (int id : {kCourierName, kCourierAccount, kCourierLabel, kAccountLabel})
    dialog.Enable(id, courier);
}

void OpenOrderDialog(OrderContext& context, Window& dialog) {
  const OrderInstructions& order = context.data.order;
  shell::CentreDialog(context.desktop, dialog);
  dialog.SetTextLimit(kCourierName, kCourierNameLimit);
  dialog.SetTextLimit(kCourierAccount, kCourierAccountLimit);
  dialog.SetText(kCustomServices, order.CustomServices);
  dialog.SetText(kRushCode, order.RushCode);
  dialog.SetTextLimit(kCustomServices, kCustomServicesLimit);
  dialog.SetTextLimit(kRushCode, kRushCodeLimit);
  int send_via = order.SendViaDiskette ? kDiskette : kModem;
  MarkOneOf(dialog, kModem, kDiskette, send_via);
  // A code other than C or M shows as Pickup, just as ConfirmOrderDialog falls back to P.
  MarkOneOf(dialog, kCourier, kPickup,
            order.ReturnVia == 'C'   ? kCourier
            : order.ReturnVia == 'M' ? kMail
                                     : kPickup);
  // Runs after the return radios are set, because it reads the Courier mark; false, as the edits
  // hold nothing to take over yet.
  UpdateCourierFields(context, dialog, false);
  MarkOneOf(dialog, kStandard, kRush, order.Priority == "RU" ? kRush : kStandard);
  dialog.SetChecked(kGlassMounts, order.MountCode == 'G');
  dialog.SetFocus(send_via);
}

void ConfirmOrderDialog(OrderContext& context, Window& dialog) {
  OrderInstructions& order = context.data.order;
  InstructionChoices choices;
  choices.via_diskette = dialog.IsChecked(kDiskette);
  choices.return_via = dialog.IsChecked(kCourier) ? 'C' : dialog.IsChecked(kMail) ? 'M' : 'P';
  choices.rush = !dialog.IsChecked(kStandard);
  choices.glass_mounts = dialog.IsChecked(kGlassMounts);
  choices.rush_code = dialog.GetText(kRushCode, kRushCodeLimit + 1);
  choices.services = dialog.GetText(kCustomServices, kCustomServicesLimit + 1);
  // The courier edits are blanked while another way is marked, so their text is read only for
  // Courier.
  if (choices.return_via == 'C') {
    choices.courier_name = dialog.GetText(kCourierName, kCourierNameLimit + 1);
    choices.courier_account = dialog.GetText(kCourierAccount, kCourierAccountLimit + 1);
  }
  ApplyInstructions(order, choices);
  // Stores from the order, so it must follow ApplyInstructions.
  SaveCourier(context.profile(), context.section(), order);
}

}  // namespace

intptr_t DPROCMIXINSTR(OrderContext& context, Window& dialog, const Message& message) {
  orderdata::ProductMix& mix = context.data.order.ProductMix;
  if (message.kind == MessageKind::kInitDialog) {
    shell::CentreDialog(context.desktop, dialog);
    // mix refers to the order's own counts, so this works on the order at opening, before OK or
    // Cancel is chosen.
    context.files.GetSelectedMix(mix);
    for (int i = 0; i < kCounts; ++i) {
      int id = kFirstCount + i;
      shell::InstallNumericFilter(dialog, id);
      dialog.SetText(id, std::to_string(mix.counts[static_cast<size_t>(i)]));
      // Three digits allow at most 999, which fits the uint16_t the count is stored in on OK.
      dialog.SetTextLimit(id, 3);
      EDITTABSCPROC(dialog, id);
    }
    shell::FocusField(dialog, kFirstCount);
    return 0;
  }
  if (message.kind != MessageKind::kCommand) return 0;
  if (message.id == platform::kIdOk) {
    // An entry that yields no number counts as 0.
    for (int i = 0; i < kCounts; ++i)
      mix.counts[static_cast<size_t>(i)] =
          static_cast<uint16_t>(ReadUnsigned(dialog, kFirstCount + i).value_or(0));
    SaveCourier(context.profile(), context.section(), context.data.order);
    context.files.ApplyMixToSelected(mix);
    dialog.End(1);
    return 1;
  }
  return shell::EndOnCancel(dialog, message.id);
}

intptr_t DPROCORDERINSTR(OrderContext& context, Window& dialog, const Message& message) {
  if (message.kind == MessageKind::kInitDialog) {
    OpenOrderDialog(context, dialog);
    return 0;
  }
  if (message.kind != MessageKind::kCommand) return 0;
  switch (message.id) {
    case kGlassMounts:
      dialog.SetChecked(kGlassMounts, !dialog.IsChecked(kGlassMounts));
      return 1;
    case kModem:
    case kDiskette:
      MarkOneOf(dialog, kModem, kDiskette, message.id);
      return 1;
    case kCourier:
    case kMail:
    case kPickup: {
      // Read before the marks move: going from Courier to Mail it is true and the typed details
      // are kept; going from Mail to Courier it is false and the kept details reappear.
      bool was_courier = dialog.IsChecked(kCourier);
      MarkOneOf(dialog, kCourier, kPickup, message.id);
      UpdateCourierFields(context, dialog, was_courier);
      return 1;
    }
    case kStandard:
    case kRush:
      MarkOneOf(dialog, kStandard, kRush, message.id);
      return 1;
    case platform::kIdOk:
      ConfirmOrderDialog(context, dialog);
      dialog.End(1);
      return 1;
    case platform::kIdCancel:
      dialog.End(0);
      return 1;
    default:
      return 0;
  }
}

void ShowMixDialog(OrderContext& context) {
  shell::RunModalDialog(context.desktop, "DLG_MIXINST",
                        [&context](Window& dialog, const Message& message) {
                          return DPROCMIXINSTR(context, dialog, message);
                        });
}

void ShowOrderDialog(OrderContext& context) {
  shell::RunModalDialog(context.desktop, "DLG_ORDERINST",
                        [&context](Window& dialog, const Message& message) {
                          return DPROCORDERINSTR(context, dialog, message);
                        });
}

}  // namespace order
