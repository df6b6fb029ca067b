/*
 * Runs the modal billing form: fills it from the billing record, checks it on OK and writes it
 * back. The kRows table drives the filling, the length checks and the storing, so a new edit needs
 * a row there. DPROCBILLINFO receives the messages: the init message goes to Open, a radio button
 * to MarkKind, and OK to CheckRows, CheckBillingMethod and Store in that order. A failed check
 * shows its message, puts the focus on the edit and leaves the dialog open with nothing stored.
 * RowRefusal is shared with the single-field functions, so both judge a field alike.
 */
#include "order/billing_dialog.h"

#include <cstdio>

#include "resources/control_ids.h"
#include "resources/string_table.h"
#include "shell/core/text_helpers.h"

namespace order {
namespace {

using namespace resources;  // the control ids

using platform::Message;
using platform::MessageKind;
using platform::Window;

// A marker, not a length: RowRefusal puts the caller's minimum in its place.
constexpr int kPhoneMinimum = -1;  // the MinimumPhoneDigits setting

// Limit and minimum are compared with the character count of the trimmed text. A minimum of 0 lets
// the field stay empty.
struct FieldRow {
  int control;
  std::string BillingInfo::*field;
  size_t limit;
  int minimum;
  unsigned message;  // 0: the row never complains
};

// In the order of the checks.
const FieldRow kRows[] = {
    {kBillingCompany, &BillingInfo::Company, 50, 1, resources::kTextNeedCompany},
    {kBillingContact, &BillingInfo::Contact, 50, 3, resources::kTextNeedContact},
    {kBillingMailStop, &BillingInfo::MailStop, 50, 0, 0},
    {kBillingStreet1, &BillingInfo::Street1, 50, 1, resources::kTextNeedStreet},
    {kBillingStreet2, &BillingInfo::Street2, 50, 0, 0},
    {kBillingCity, &BillingInfo::City, 50, 1, resources::kTextNeedCity},
    {kBillingState, &BillingInfo::State, 30, 2, resources::kTextNeedState},
    {kBillingZip, &BillingInfo::Zip, 14, 1, resources::kTextZipCode},
    {kBillingPhone, &BillingInfo::Phone, 24, kPhoneMinimum, resources::kTextNeedPhone},
    {kCardNumber, &BillingInfo::CardNumber, 20, 0, 0},
    {kExpMonth, &BillingInfo::ExpMonth, 2, 0, resources::kTextExpirationMonth},
    {kExpYear, &BillingInfo::ExpYear, 4, 0, resources::kTextExpirationYear},
    {kDirectAccountEdit, &BillingInfo::DirectAccountNumber, 7, 0, resources::kTextNeedAccount},
    {kPurchaseOrder, &BillingInfo::PONumber, 40, 0, 0},
};

// The labels go with their edits, so a whole group turns grey or live together.
const int kCardGroup[] = {kCardNumber,      kExpMonth,        kExpYear,
                          kCardNumberLabel, kExpirationLabel, kExpYearLabel};
const int kDirectGroup[] = {kDirectAccountEdit, kDirectAccountLabel};

void SetEnabling(Window& dialog) {
  bool direct = dialog.IsChecked(kRadioDirect);
  for (int id : kCardGroup) dialog.Enable(id, !direct);
  for (int id : kDirectGroup) dialog.Enable(id, direct);
}

// Needs the radio ids to be consecutive and in the order of BillingKind, as Open and Store also
// assume. The enabling comes last because it reads the direct button's state back from the dialog.
void MarkKind(Window& dialog, int radio) {
  for (int id = kRadioDirect; id <= kRadioAmex; ++id) dialog.SetChecked(id, id == radio);
  SetEnabling(dialog);
}

// Refuses the entry: its message, the focus on the edit with its text selected.
bool Refuse(OrderContext& context, Window& dialog, unsigned message, int control) {
  context.messenger.ShowWarning(dialog.handle(), message);
  shell::FocusField(dialog, control);
  return false;
}

// The edit's text without leading and trailing blanks, written back when
// trimming changed it.
std::string TrimmedText(Window& dialog, int control, size_t size) {
  std::string text = dialog.GetText(control, size);
  if (shell::TrimBlanks(text)) dialog.SetText(control, text);
  return text;
}

// Null for a control that has no row; both public callers test for it.
const FieldRow* RowOf(int control) {
  for (const FieldRow& row : kRows)
    if (row.control == control) return &row;
  return nullptr;
}

// With the Contact row, "Al" has 2 characters against a minimum of 3 and gives kTextNeedContact. A
// row whose message is 0 passes here even when its text is too long. The signed comparison keeps a
// negative phone setting from turning into a huge minimum.
unsigned RowRefusal(const FieldRow& row, std::string_view text, int minimum_phone_digits) {
  long minimum = row.minimum == kPhoneMinimum ? minimum_phone_digits : row.minimum;
  size_t length = shell::CharacterCount(text);
  bool fails = static_cast<long>(length) < minimum || length > row.limit;
  return fails ? row.message : 0;
}

// Stops at the first row that fails, so the user sees one message at a time. Edits already passed
// keep their trimmed text.
bool CheckRows(OrderContext& context, Window& dialog) {
  for (const FieldRow& row : kRows) {
    // 512 is far above the largest row limit, 50, so a text that is too long can reach the length
    // check and be refused.
    std::string text = TrimmedText(dialog, row.control, 512);
    unsigned message = RowRefusal(row, text, context.settings.minimum_phone_digits);
    if (message != 0) return Refuse(context, dialog, message, row.control);
  }
  return true;
}

// The year is settled first, because the month is compared with today's only when the card expires
// this year. A card expiring in the current month still passes.
bool CheckExpiration(OrderContext& context, Window& dialog) {
  platform::LocalDateTime today = context.now();
  auto year = ReadUnsigned(dialog, kExpYear);
  if (!year) return Refuse(context, dialog, resources::kTextExpirationYear, kExpYear);
  // Two-digit years turn at 70: 69 becomes 2069, while 70 becomes 1970 and is then refused as
  // past. A year of 100 or more is taken as typed, so 150 is refused too.
  unsigned full_year = *year < 70 ? *year + 2000 : *year < 100 ? *year + 1900 : *year;
  // The full year goes back into the edit, and Store later reads it from there; DeriveAccount cuts
  // it to two digits again.
  dialog.SetText(kExpYear, std::to_string(full_year));
  if (static_cast<int>(full_year) < today.year)
    return Refuse(context, dialog, resources::kTextExpirationYear, kExpYear);
  auto month = ReadUnsigned(dialog, kExpMonth);
  if (!month || *month < 1 || *month > 12 ||
      (static_cast<int>(full_year) == today.year && static_cast<int>(*month) < today.month))
    return Refuse(context, dialog, resources::kTextExpirationMonth, kExpMonth);
  return true;
}

// The number is checked before the date, so a wrong number is the first thing reported.
bool CheckCard(OrderContext& context, Window& dialog, char leading, size_t length_a,
               size_t length_b, unsigned message) {
  std::string number = TrimmedText(dialog, kCardNumber, 21);
  if (!IsValidCardNumber(number, leading, length_a, length_b))
    return Refuse(context, dialog, message, kCardNumber);
  return CheckExpiration(context, dialog);
}

// A brand with a single length passes it twice. With no card button checked, the order is treated
// as a direct account.
bool CheckBillingMethod(OrderContext& context, Window& dialog) {
  if (dialog.IsChecked(kRadioAmex))
    return CheckCard(context, dialog, '3', 15, 15, resources::kTextAmexInvalid);
  if (dialog.IsChecked(kRadioVisa))
    return CheckCard(context, dialog, '4', 13, 16, resources::kTextVisaInvalid);
  if (dialog.IsChecked(kRadioMasterCard))
    return CheckCard(context, dialog, '5', 16, 16, resources::kTextMasterCardInvalid);
  // Relies on CheckRows having run first: it wrote the trimmed text back, so an account of nothing
  // but blanks is empty by now.
  if (dialog.GetText(kDirectAccountEdit, 8).empty())
    return Refuse(context, dialog, resources::kTextNeedAccount, kDirectAccountEdit);
  return true;
}

// Copies the entries of both payment kinds, even the disabled ones; DeriveAccount then picks by
// Kind. Kind must therefore be set before it, and the save must follow it, since the save writes
// the derived AccountNumber.
void Store(OrderContext& context, Window& dialog) {
  BillingInfo& billing = context.data.billing;
  for (const FieldRow& row : kRows) {
    std::string text = dialog.GetText(row.control, row.limit + 1);
    shell::TrimBlanks(text);
    billing.*row.field = text;
  }
  // The reverse of the sum in Open: the button at kRadioDirect + 2 gives Kind 3, kVisa.
  for (int id = kRadioDirect; id <= kRadioAmex; ++id)
    if (dialog.IsChecked(id)) billing.Kind = static_cast<int16_t>(id - kRadioDirect + 1);
  DeriveAccount(billing);
  SaveBillingInfo(context.profile(), context.section(), billing);
}

void Open(OrderContext& context, Window& dialog) {
  BillingInfo& billing = context.data.billing;
  shell::CentreDialog(context.desktop, dialog);
  // A fresh record has Kind 0, which would select an id below the first button. It is corrected
  // before MarkKind and RebuildEntryFields, which both depend on it.
  if (billing.Kind < kDirectAccount || billing.Kind > kAmex) billing.Kind = kDirectAccount;
  MarkKind(dialog, kRadioDirect + billing.Kind - 1);
  RebuildEntryFields(billing);
  for (const FieldRow& row : kRows) {
    // Cut to the row's limit first, so a longer stored value does not exceed what the edit
    // accepts.
    dialog.SetText(row.control, shell::CutToCapacity(billing.*row.field, row.limit));
    dialog.SetTextLimit(row.control, row.limit);
    EDITTABSCPROC(dialog, row.control);
  }
  shell::InstallNumericFilter(dialog, kExpMonth);
  shell::InstallNumericFilter(dialog, kExpYear);
  shell::FocusField(dialog, kBillingCompany);
}

}  // namespace

size_t BillingFieldLimit(int control) {
  const FieldRow* row = RowOf(control);
  return row != nullptr ? row->limit : 0;
}

// The text must come trimmed, since outer blanks would be counted as characters here. A control
// without a row is never refused.
unsigned BillingFieldRefusal(int control, std::string_view text, int minimum_phone_digits) {
  const FieldRow* row = RowOf(control);
  return row != nullptr ? RowRefusal(*row, text, minimum_phone_digits) : 0;
}

// Lengths are compared after blanks and hyphens are dropped, so grouping does not matter. Any
// other character that is not a digit fails the number at once, and an empty one fails before its
// first digit is looked at.
bool IsValidCardNumber(std::string_view number, char leading_digit, size_t length_a,
                       size_t length_b) {
  std::string digits;
  for (char c : number) {
    if (c == ' ' || c == '-') continue;
    if (c < '0' || c > '9') return false;
    digits += c;
  }
  if (digits.empty() || digits.front() != leading_digit ||
      (digits.size() != length_a && digits.size() != length_b))
    return false;
  int sum = 0;
  bool doubled = false;
  // Runs from the right, doubling every second digit and taking 9 off a result above 9. For the
  // digits 59: 9 stays, 5 becomes 10 and then 1, and the sum 10 passes; 79 gives 9 + 5 = 14 and
  // fails.
  for (auto it = digits.rbegin(); it != digits.rend(); ++it, doubled = !doubled) {
    int digit = *it - '0';
    if (doubled) digit = digit * 2 > 9 ? digit * 2 - 9 : digit * 2;
    sum += digit;
  }
  return sum % 10 == 0;
}

intptr_t DPROCBILLINFO(OrderContext& context, Window& dialog, const Message& message) {
  if (message.kind == MessageKind::kInitDialog) {
    Open(context, dialog);
    return 0;
  }
  if (message.kind != MessageKind::kCommand) return 0;
  if (message.id >= kRadioDirect && message.id <= kRadioAmex) {
    MarkKind(dialog, message.id);
    return 1;
  }
  if (message.id == platform::kIdOk) {
    // The short circuit matters: the payment check runs only on rows that passed and were trimmed.
    if (CheckRows(context, dialog) && CheckBillingMethod(context, dialog)) {
      Store(context, dialog);
      dialog.End(1);
    }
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
