// The rules of an order's records, one table for every front end: the
// lengths of the texts, the billing checks and the card test. The dialogs
// apply them to what was typed, tozuk send and tozuk config to their options.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "order/customer_record.h"
#include "platform/clock.h"

namespace order {

// The order instructions' texts, in characters.
inline constexpr size_t kRushCodeLimit = 50;
inline constexpr size_t kCustomServicesLimit = 349;  // its line ends as CR LF
inline constexpr size_t kCourierNameLimit = 20;
inline constexpr size_t kCourierAccountLimit = 20;

// What the customer chooses for one order, as Order Instructions takes it.
struct InstructionChoices {
  bool via_diskette = false;
  char return_via = 'P';  // 'C' courier, 'M' mail, 'P' pickup
  bool rush = false;
  bool glass_mounts = false;
  std::string rush_code;
  std::string services;  // lines separated by CR LF
  // Taken only when the order returns by courier; none keeps the stored one.
  std::optional<std::string> courier_name;
  std::optional<std::string> courier_account;
};

// The choices into the order's instructions, the texts trimmed, as OK takes
// them (the caller stores the courier).
void ApplyInstructions(OrderInstructions& order, const InstructionChoices& choices);

// One billing text: its length, the fewest characters it takes and the
// message that refuses it (0: never refused).
struct BillingFieldRule {
  std::string BillingInfo::*field;
  size_t limit;
  int minimum;  // kPhoneMinimum: the MinimumPhoneDigits setting
  unsigned message;
};
inline constexpr int kPhoneMinimum = -1;

// Every billing text, in the order of the checks.
const std::vector<BillingFieldRule>& BillingFieldRules();
const BillingFieldRule* RuleOf(std::string BillingInfo::*field);

// The message that refuses the trimmed text of field, 0 when it passes.
unsigned BillingFieldRefusal(const BillingFieldRule& rule, std::string_view text,
                             int minimum_phone_digits);

struct BillingRefusal {
  unsigned message;
  std::string BillingInfo::*field;  // where the entry is to be mended
};

// The billing as OK takes it: every text trimmed, a two-digit expiration
// year made whole; then each text, and the kind's account (the direct
// account's number, or the card's number and expiration) checked. The first
// refusal, nullopt when the billing can go.
std::optional<BillingRefusal> CheckBilling(BillingInfo& billing, int minimum_phone_digits,
                                           const platform::LocalDateTime& today);

// The entered billing taken as the order's: checked as OK checks it and,
// accepted, its account derived, made the record and stored. The refusal
// otherwise, the record unchanged (the trimmed entries are in entered).
std::optional<BillingRefusal> TakeBilling(const shell::Profile& profile, const std::string& section,
                                          int minimum_phone_digits,
                                          const platform::LocalDateTime& today, CustomerData& data,
                                          BillingInfo& entered);

// The billing as its entries show it: a kind it does not know is the direct
// account, the entry fields rebuilt from the account, each cut to its length.
BillingInfo BillingEntries(const BillingInfo& billing);

// The customer's ID characters: three letters, made capitals; nullopt for
// anything else.
std::optional<std::string> ValidIdChars(std::string_view typed);

// The card number test: digits (blanks and hyphens passed over), the leading
// digit, one of two lengths and the Luhn check digit.
bool IsValidCardNumber(std::string_view number, char leading_digit, size_t length_a,
                       size_t length_b);

// Digits alone, blanks around them passed over, as a 16-bit edit holds them.
std::optional<unsigned> ParseEditNumber(std::string_view text);

}  // namespace order
