/*
 * Normalizes and checks what was entered for an order before it becomes the record. TakeBilling
 * drives the billing path: CheckBilling trims and tests the texts against the rule table, then the
 * card or the direct account, and only an accepted entry is copied and saved. The checks write
 * into the entry they are given, so a refusal can leave it partly normalized. BillingEntries goes
 * the other way, from a record to the texts the dialog shows.
 */
#include "order/order_rules.h"

#include "base/text_helpers.h"
#include "resources/string_table.h"

namespace order {
namespace {

std::optional<BillingRefusal> Refuse(unsigned message, std::string BillingInfo::*field) {
  return BillingRefusal{message, field};
}

std::optional<BillingRefusal> CheckExpiration(BillingInfo& billing,
                                              const platform::LocalDateTime& today) {
  auto year = ParseEditNumber(billing.ExpYear);
  if (!year) return Refuse(resources::kTextExpirationYear, &BillingInfo::ExpYear);
  // Two-digit years pivot at 70: 69 becomes 2069, 70 becomes 1970 and 99 becomes 1999. Anything
  // from 100 up is taken as written, so 100 fails as a past year below.
  unsigned full_year = *year < 70 ? *year + 2000 : *year < 100 ? *year + 1900 : *year;
  // Written back before the comparison, so even a refused year comes back in full; checking it
  // again gives the same value.
  billing.ExpYear = std::to_string(full_year);
  if (static_cast<int>(full_year) < today.year)
    return Refuse(resources::kTextExpirationYear, &BillingInfo::ExpYear);
  auto month = ParseEditNumber(billing.ExpMonth);
  // The month counts against today only in the current year, and the card is good through its
  // month: in June 2025, 6/2025 passes and 5/2025 is refused.
  if (!month || *month < 1 || *month > 12 ||
      (static_cast<int>(full_year) == today.year && static_cast<int>(*month) < today.month))
    return Refuse(resources::kTextExpirationMonth, &BillingInfo::ExpMonth);
  return std::nullopt;
}

// A card takes either of two lengths; a kind with a single length repeats it in both.
struct CardRule {
  BillingKind kind;
  char leading;
  size_t length_a;
  size_t length_b;
  unsigned message;
};
const CardRule kCardRules[] = {
    {kAmex, '3', 15, 15, resources::kTextAmexInvalid},
    {kVisa, '4', 13, 16, resources::kTextVisaInvalid},
    {kMasterCard, '5', 16, 16, resources::kTextMasterCardInvalid},
};

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

void ApplyInstructions(OrderInstructions& order, const InstructionChoices& choices) {
  order.CustomServices = choices.services;
  shell::TrimBlanks(order.CustomServices);
  order.RushCode = choices.rush_code;
  shell::TrimBlanks(order.RushCode);
  order.SendViaDiskette = choices.via_diskette;
  order.ReturnVia = choices.return_via;
  // With any other return way the stored courier name and account stay as they were.
  if (choices.return_via == 'C') {
    if (choices.courier_name) order.CourierName = *choices.courier_name;
    if (choices.courier_account) order.CourierAccount = *choices.courier_account;
  }
  order.Priority = choices.rush ? "RU" : "ST";
  order.MountCode = choices.glass_mounts ? 'G' : 'S';
}

std::optional<BillingRefusal> TakeBilling(const shell::Profile& profile, const std::string& section,
                                          int minimum_phone_digits,
                                          const platform::LocalDateTime& today, CustomerData& data,
                                          BillingInfo& entered) {
  if (auto refusal = CheckBilling(entered, minimum_phone_digits, today)) return refusal;
  // Derived before the copy, so the record and the saved profile hold the same account.
  DeriveAccount(entered);
  data.billing = entered;
  SaveBillingInfo(profile, section, entered);
  return std::nullopt;
}

BillingInfo BillingEntries(const BillingInfo& billing) {
  BillingInfo entries = billing;
  // A fresh record has Kind 0, which falls outside 1 to 4 and so shows as the direct account.
  if (entries.Kind < kDirectAccount || entries.Kind > kAmex) entries.Kind = kDirectAccount;
  RebuildEntryFields(entries);
  for (const BillingFieldRule& rule : BillingFieldRules())
    entries.*rule.field = shell::CutToCapacity(entries.*rule.field, rule.limit);
  return entries;
}

const std::vector<BillingFieldRule>& BillingFieldRules() {
  // Built once, on the first call. The order of the rows decides which refusal is reported when
  // several texts fail.
  static const std::vector<BillingFieldRule> rules = {
      {&BillingInfo::Company, 50, 1, resources::kTextNeedCompany},
      {&BillingInfo::Contact, 50, 3, resources::kTextNeedContact},
      {&BillingInfo::MailStop, 50, 0, 0},
      {&BillingInfo::Street1, 50, 1, resources::kTextNeedStreet},
      {&BillingInfo::Street2, 50, 0, 0},
      {&BillingInfo::City, 50, 1, resources::kTextNeedCity},
      {&BillingInfo::State, 30, 2, resources::kTextNeedState},
      {&BillingInfo::Zip, 14, 1, resources::kTextZipCode},
      {&BillingInfo::Phone, 24, kPhoneMinimum, resources::kTextNeedPhone},
      {&BillingInfo::CardNumber, 20, 0, 0},
      {&BillingInfo::ExpMonth, 2, 0, resources::kTextExpirationMonth},
      {&BillingInfo::ExpYear, 4, 0, resources::kTextExpirationYear},
      {&BillingInfo::DirectAccountNumber, 7, 0, resources::kTextNeedAccount},
      {&BillingInfo::PONumber, 40, 0, 0},
  };
  return rules;
}

// Gives nullptr for a text without a row, such as AccountNumber; a pointer it does return stays
// valid, as the table is static.
const BillingFieldRule* RuleOf(std::string BillingInfo::*field) {
  for (const BillingFieldRule& rule : BillingFieldRules())
    if (rule.field == field) return &rule;
  return nullptr;
}

unsigned BillingFieldRefusal(const BillingFieldRule& rule, std::string_view text,
                             int minimum_phone_digits) {
  long minimum = rule.minimum == kPhoneMinimum ? minimum_phone_digits : rule.minimum;
  size_t length = shell::CharacterCount(text);
  // The length is compared as a signed number, so a negative minimum is met by every text instead
  // of turning into a huge unsigned one.
  bool fails = static_cast<long>(length) < minimum || length > rule.limit;
  return fails ? rule.message : 0;
}

std::optional<BillingRefusal> CheckBilling(BillingInfo& billing, int minimum_phone_digits,
                                           const platform::LocalDateTime& today) {
  for (const BillingFieldRule& rule : BillingFieldRules()) {
    std::string& text = billing.*rule.field;
    shell::TrimBlanks(text);
    if (unsigned message = BillingFieldRefusal(rule, text, minimum_phone_digits))
      return Refuse(message, rule.field);
  }
  // A card kind returns from inside the loop, so the direct account number below is demanded only
  // of kinds that have no row in kCardRules.
  for (const CardRule& card : kCardRules) {
    if (billing.Kind != card.kind) continue;
    if (!IsValidCardNumber(billing.CardNumber, card.leading, card.length_a, card.length_b))
      return Refuse(card.message, &BillingInfo::CardNumber);
    return CheckExpiration(billing, today);
  }
  if (billing.DirectAccountNumber.empty())
    return Refuse(resources::kTextNeedAccount, &BillingInfo::DirectAccountNumber);
  return std::nullopt;
}

std::optional<std::string> ValidIdChars(std::string_view typed) {
  // Exactly three bytes, ASCII letters only: "abc" gives "ABC", while "ab1" or an accented letter
  // is refused.
  if (typed.size() != 3 || !IsAsciiLetter(typed[0]) || !IsAsciiLetter(typed[1]) ||
      !IsAsciiLetter(typed[2]))
    return std::nullopt;
  std::string id_chars(typed);
  for (char& c : id_chars)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return id_chars;
}

bool IsValidCardNumber(std::string_view number, char leading_digit, size_t length_a,
                       size_t length_b) {
  std::string digits;
  for (char c : number) {
    if (c == ' ' || c == '-') continue;
    if (c < '0' || c > '9') return false;
    digits += c;
  }
  // The test for empty comes first because front() must not be called on an empty string.
  if (digits.empty() || digits.front() != leading_digit ||
      (digits.size() != length_a && digits.size() != length_b))
    return false;
  int sum = 0;
  bool doubled = false;
  // Walks from the check digit leftwards, doubling every second digit. For 59: 9 stays, 5 doubles
  // to 10 and counts as 1, and the sum of 10 passes.
  for (auto it = digits.rbegin(); it != digits.rend(); ++it, doubled = !doubled) {
    int digit = *it - '0';
    if (doubled) digit = digit * 2 > 9 ? digit * 2 - 9 : digit * 2;
    sum += digit;
  }
  return sum % 10 == 0;
}

std::optional<unsigned> ParseEditNumber(std::string_view text) {
  size_t begin = text.find_first_not_of(' ');
  size_t end = text.find_last_not_of(' ');
  // Nothing but blanks ends here, before the loop could use the positions; a blank between digits
  // fails in the loop.
  if (begin == std::string_view::npos) return std::nullopt;
  unsigned long value = 0;
  for (size_t i = begin; i <= end; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    // The limit is tested after each digit, so value never exceeds 655359 and cannot overflow
    // however long the text is. 65535 passes, 65536 does not, and leading zeros do no harm.
    value = value * 10 + static_cast<unsigned>(text[i] - '0');
    if (value > 0xffff) return std::nullopt;  // what a 16-bit edit number holds
  }
  return static_cast<unsigned>(value);
}

}  // namespace order
