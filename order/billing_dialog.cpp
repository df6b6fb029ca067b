/*
 * Runs the modal billing form as a round trip between the order's BillingInfo and its controls. On
 * opening, the record's kind and texts fill the radios and edits; on OK the edits are read into a
 * copy, which TakeBilling judges, and the dialog ends with 1 when nothing is refused. One table
 * ties the text controls to their BillingInfo members, and filling, reading, writing back and
 * focusing a refused entry all walk it.
 */
#include "order/billing_dialog.h"

#include <cstdio>

#include "base/text_helpers.h"
#include "order/order_rules.h"
#include "resources/control_ids.h"
#include "resources/string_table.h"

namespace order {
namespace {

using namespace resources;  // the control ids

using platform::Message;
using platform::MessageKind;
using platform::Window;

// The entry of each billing text.
struct FieldControl {
  int control;
  std::string BillingInfo::*field;
};
const FieldControl kControls[] = {
    {kBillingCompany, &BillingInfo::Company},
    {kBillingContact, &BillingInfo::Contact},
    {kBillingMailStop, &BillingInfo::MailStop},
    {kBillingStreet1, &BillingInfo::Street1},
    {kBillingStreet2, &BillingInfo::Street2},
    {kBillingCity, &BillingInfo::City},
    {kBillingState, &BillingInfo::State},
    {kBillingZip, &BillingInfo::Zip},
    {kBillingPhone, &BillingInfo::Phone},
    {kCardNumber, &BillingInfo::CardNumber},
    {kExpMonth, &BillingInfo::ExpMonth},
    {kExpYear, &BillingInfo::ExpYear},
    {kDirectAccountEdit, &BillingInfo::DirectAccountNumber},
    {kPurchaseOrder, &BillingInfo::PONumber},
};

// RuleOf must know every field in kControls, as its result is dereferenced here: a new row needs a
// billing rule as well.
size_t LimitOf(const FieldControl& entry) { return RuleOf(entry.field)->limit; }

const int kCardGroup[] = {kCardNumber,      kExpMonth,        kExpYear,
                          kCardNumberLabel, kExpirationLabel, kExpYearLabel};
const int kDirectGroup[] = {kDirectAccountEdit, kDirectAccountLabel};

// The Direct radio alone decides which group is enabled, so the radios must be set before this
// runs.
void SetEnabling(Window& dialog) {
  bool direct = dialog.IsChecked(kRadioDirect);
  for (int id : kCardGroup) dialog.Enable(id, !direct);
  for (int id : kDirectGroup) dialog.Enable(id, direct);
}

void MarkKind(Window& dialog, int radio) {
  for (int id = kRadioDirect; id <= kRadioAmex; ++id) dialog.SetChecked(id, id == radio);
  SetEnabling(dialog);
}

// The inverse of the sum in Open: kRadioDirect gives 1, the radio two ids later gives 3. With no
// radio checked the kind is a direct account.
int CheckedKind(const Window& dialog) {
  for (int id = kRadioDirect; id <= kRadioAmex; ++id)
    if (dialog.IsChecked(id)) return id - kRadioDirect + 1;
  return kDirectAccount;
}

// The entries as typed, with the checked kind.
BillingInfo ReadEntries(const Window& dialog, const BillingInfo& billing) {
  // Starting from the record keeps the values that have no edit here, such as AccountNumber and
  // Expiration.
  BillingInfo typed = billing;
  for (const FieldControl& entry : kControls)
    typed.*entry.field = dialog.GetText(entry.control, 512);
  typed.Kind = static_cast<int16_t>(CheckedKind(dialog));
  return typed;
}

// OK: the entries taken by the billing rules; the trimmed texts (and the
// whole expiration year) go back into their edits. A refusal shows its
// message and puts the focus on the entry to mend, its text selected.
bool TakeEntries(OrderContext& context, Window& dialog) {
  BillingInfo typed = ReadEntries(dialog, context.data.billing);
  std::optional<BillingRefusal> refusal =
      TakeBilling(context.profile(), context.section(), context.settings.minimum_phone_digits,
                  context.now(), context.data, typed);
  // TakeBilling may have changed typed, so an edit is rewritten where its text differs, on a
  // refusal too and before the message shows.
  for (const FieldControl& entry : kControls)
    if (dialog.GetText(entry.control, 512) != typed.*entry.field)
      dialog.SetText(entry.control, typed.*entry.field);
  if (!refusal) return true;
  context.messenger.ShowWarning(dialog.handle(), refusal->message);
  for (const FieldControl& entry : kControls)
    if (entry.field == refusal->field) shell::FocusField(dialog, entry.control);
  return false;
}

void Open(OrderContext& context, Window& dialog) {
  BillingInfo& billing = context.data.billing;
  shell::CentreDialog(context.desktop, dialog);
  // The record keeps its texts whole; its entries show what they hold.
  const BillingInfo entries = BillingEntries(billing);
  // The kind goes into the record before RebuildEntryFields, which chooses by it between the card
  // fields and the direct account number. Both changes stay in the record if the dialog is
  // cancelled.
  billing.Kind = entries.Kind;
  RebuildEntryFields(billing);
  MarkKind(dialog, kRadioDirect + billing.Kind - 1);
  for (const FieldControl& entry : kControls) {
    dialog.SetText(entry.control, entries.*entry.field);
    dialog.SetTextLimit(entry.control, LimitOf(entry));
    EDITTABSCPROC(dialog, entry.control);
  }
  shell::InstallNumericFilter(dialog, kExpMonth);
  shell::InstallNumericFilter(dialog, kExpYear);
  shell::FocusField(dialog, kBillingCompany);
}

}  // namespace

intptr_t DPROCBILLINFO(OrderContext& context, Window& dialog, const Message& message) {
  if (message.kind == MessageKind::kInitDialog) {
    Open(context, dialog);
    // 0 because Open has set the focus itself; in a Windows dialog procedure that answer stops the
    // default focus from replacing it.
    return 0;
  }
  if (message.kind != MessageKind::kCommand) return 0;
  if (message.id >= kRadioDirect && message.id <= kRadioAmex) {
    MarkKind(dialog, message.id);
    return 1;
  }
  if (message.id == platform::kIdOk) {
    if (TakeEntries(context, dialog)) dialog.End(1);
    return 1;
  }
  return shell::EndOnCancel(dialog, message.id);
}

int ShowBillingDialog(OrderContext& context) {
  return static_cast<int>(shell::RunModalDialog(context.desktop, "DLG_BILLINFO",
                                                [&context](Window& dialog, const Message& message) {
                                                  return DPROCBILLINFO(context, dialog, message);
                                                }));
}

}  // namespace order
