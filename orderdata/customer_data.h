// Who the customer is, how the order is paid, and how it travels: the two
// records the dialogs fill and the order header reads, as values.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "orderdata/order_values.h"

namespace orderdata {

enum BillingKind : int16_t { kDirectAccount = 1, kMasterCard = 2, kVisa = 3, kAmex = 4 };

struct BillingInfo {
  std::string Contact;   // at most 50 characters
  std::string MailStop;  // 50
  std::string Company;   // 50
  std::string Street1;   // 50
  std::string Street2;   // 50
  std::string City;      // 50
  std::string State;     // 30
  std::string Zip;       // 14
  std::string Phone;     // 24
  int16_t Kind = 0;
  std::string AccountNumber;  // 20: the direct account or the card number
  std::string Expiration;     // MMYY, empty for a direct account
  std::string PONumber;       // 40
  // The billing dialog's entries, from which the two above are derived.
  std::string CardNumber;           // 20
  std::string ExpMonth;             // 2
  std::string ExpYear;              // 4
  std::string DirectAccountNumber;  // 7
};

struct OrderInstructions {
  orderdata::ProductMix ProductMix;
  bool SendViaDiskette = false;  // the way, as the profile keeps it: see WayOf
  char ReturnVia = '\0';         // 'C' courier, 'M' mail, 'P' pickup
  std::string Priority;          // "ST" or "RU"
  char MountCode = '\0';         // 'G' glass mounts, 'S' without
  std::string RushCode;          // 50
  std::string CustomServices;    // 349, lines separated by CR LF
  std::string CourierName;       // 20
  std::string CourierAccount;    // 20
};

// The way the customer chose, and the choice of a way.
inline Way WayOf(const OrderInstructions& order) {
  return order.SendViaDiskette ? Way::kDirectory : Way::kModem;
}
inline void ChooseWay(OrderInstructions& order, Way way) {
  order.SendViaDiskette = way == Way::kDirectory;
}

// The records and where they are kept.
struct CustomerData {
  BillingInfo billing;
  OrderInstructions order;
};

// True when the order is charged to a card (its number is asked each time).
inline bool IsCardBilling(const BillingInfo& billing) {
  return billing.Kind >= kMasterCard && billing.Kind <= kAmex;
}
// The words of the billing kinds in tozuk config and the order history, by
// the kind's number from 1.
inline constexpr std::array<const char*, 4> kBillingKindWords = {"direct", "mastercard", "visa",
                                                                 "amex"};
// The word of the billing's kind: a card's, or the direct account's.
inline const char* BillingKindWord(const BillingInfo& billing) {
  return kBillingKindWords[IsCardBilling(billing) ? static_cast<size_t>(billing.Kind - 1) : 0];
}

}  // namespace orderdata
