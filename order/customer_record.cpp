/*
 * Moves billing and courier values between the profile and the order's records, and converts
 * between an account as recorded and as typed. The list settings are positional, so saving and
 * loading must name the fields in the same order. After an edit DeriveAccount must run before
 * SaveBillingInfo, which writes AccountNumber and not the entry fields; RebuildEntryFields goes
 * the other way.
 */
#include "order/customer_record.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/field_list.h"
#include "base/text_helpers.h"

namespace order {
namespace {

constexpr int kRoom = 512;

struct AddressField {
  std::string BillingInfo::*field;
  size_t width;
};

// The ShipTo list, in its stored order.
const AddressField kAddress[] = {
    {&BillingInfo::Contact, 50}, {&BillingInfo::MailStop, 50}, {&BillingInfo::Company, 50},
    {&BillingInfo::Street1, 50}, {&BillingInfo::Street2, 50},  {&BillingInfo::City, 50},
    {&BillingInfo::State, 30},   {&BillingInfo::Zip, 14},      {&BillingInfo::Phone, 24},
};

// Indexed by kind - 1, so the order must follow the BillingKind values. The profile holds these
// words: changing one would make records stored with it load as direct accounts.
const char* const kKindWords[] = {"ZUK", "MC", "VISA", "AMEX"};

std::string StoredList(const std::vector<std::string>& fields) {
  return shell::StoredFieldList(fields, kRoom);
}

std::string Width(const std::string& text, size_t width) {
  return shell::CutToCapacity(text, width);
}

}  // namespace

// Billing is reset first, while the courier values in data.order keep what they held when no
// courier is stored.
void LoadCustomerData(const shell::Profile& profile, const std::string& section,
                      CustomerData& data) {
  data.billing = BillingInfo{};
  std::string ship_to = profile.ReadSetting(section, shell::kKeyShipTo, "", kRoom);
  if (!ship_to.empty()) {
    shell::FieldReader fields(ship_to);
    for (const AddressField& entry : kAddress)
      data.billing.*entry.field = fields.Next(entry.width + 1);
  }
  std::string bill_info = profile.ReadSetting(section, shell::kKeyBillInfo, "", kRoom);
  if (!bill_info.empty()) {
    shell::FieldReader fields(bill_info);
    std::string word = fields.Next(20);
    // An unknown word leaves the kind at direct account but without a number, which is read after
    // ZUK alone. A card loads with its kind and an empty AccountNumber, so IsBillingComplete fails
    // until one is entered.
    data.billing.Kind = kDirectAccount;
    for (int16_t kind = kMasterCard; kind <= kAmex; ++kind)
      if (word == kKindWords[kind - 1]) data.billing.Kind = kind;
    if (word == "ZUK") {
      data.billing.DirectAccountNumber = fields.Next(8);
      data.billing.AccountNumber = data.billing.DirectAccountNumber;
    }
  }
  std::string courier = profile.ReadSetting(section, shell::kKeyCourier, "", kRoom);
  if (!courier.empty()) {
    shell::FieldReader fields(courier);
    data.order.CourierName = fields.Next(21);
    data.order.CourierAccount = fields.Next(21);
  }
}

void SaveBillingInfo(const shell::Profile& profile, const std::string& section,
                     const BillingInfo& billing) {
  std::vector<std::string> address;
  for (const AddressField& entry : kAddress) address.push_back(billing.*entry.field);
  profile.WriteSetting(section, shell::kKeyShipTo, StoredList(address));
  int16_t kind = billing.Kind;
  // A kind out of range would index outside kKindWords, so it is stored as a direct account: kind
  // 0 writes ZUK.
  if (kind < kDirectAccount || kind > kAmex) kind = kDirectAccount;
  std::vector<std::string> bill_info = {kKindWords[kind - 1]};
  if (kind == kDirectAccount) bill_info.push_back(billing.AccountNumber);
  profile.WriteSetting(section, shell::kKeyBillInfo, StoredList(bill_info));
}

void SaveCourier(const shell::Profile& profile, const std::string& section,
                 const OrderInstructions& order) {
  profile.WriteSetting(section, shell::kKeyCourier,
                       StoredList({order.CourierName, order.CourierAccount}));
}

std::string LoadStandingPurchaseOrder(const shell::Profile& profile, const std::string& section) {
  return profile.ReadSetting(section, shell::kKeyStandingPurchaseOrder, "", 41);
}

void SaveStandingPurchaseOrder(const shell::Profile& profile, const std::string& section,
                               std::string_view number) {
  profile.WriteSetting(section, shell::kKeyStandingPurchaseOrder, number);
}

// MailStop, Street2, PONumber and Expiration are not required. The phone count is compared as
// signed, so a minimum of 0 or below accepts an empty phone.
bool IsBillingComplete(const BillingInfo& billing, int minimum_phone_digits) {
  return !billing.Company.empty() && !billing.Street1.empty() && !billing.City.empty() &&
         !billing.Zip.empty() && !billing.AccountNumber.empty() &&
         shell::CharacterCount(billing.Contact) >= 3 && shell::CharacterCount(billing.State) >= 2 &&
         static_cast<long>(shell::CharacterCount(billing.Phone)) >=
             static_cast<long>(minimum_phone_digits);
}

void RebuildEntryFields(BillingInfo& billing) {
  billing.CardNumber.clear();
  billing.ExpMonth.clear();
  billing.ExpYear.clear();
  billing.DirectAccountNumber.clear();
  if (billing.Kind == kDirectAccount) {
    billing.DirectAccountNumber = Width(billing.AccountNumber, 7);
  } else {
    billing.CardNumber = billing.AccountNumber;
    billing.ExpMonth = billing.Expiration.substr(0, 2);
    // The last two characters serve as the year, so 0927 and 092027 both give 27; a shorter text
    // is used whole.
    billing.ExpYear = billing.Expiration.size() >= 2
                          ? billing.Expiration.substr(billing.Expiration.size() - 2)
                          : billing.Expiration;
  }
}

void DeriveAccount(BillingInfo& billing) {
  if (billing.Kind == kDirectAccount) {
    billing.AccountNumber = billing.DirectAccountNumber;
    billing.Expiration.clear();
    return;
  }
  billing.AccountNumber = billing.CardNumber;
  char expiration[8];
  unsigned month = static_cast<unsigned>(std::strtoul(billing.ExpMonth.c_str(), nullptr, 10));
  unsigned year = static_cast<unsigned>(std::strtoul(billing.ExpYear.c_str(), nullptr, 10));
  // The remainders keep each part to two digits, so month 9 and year 2027 give 0927 and the text
  // fits the buffer. An entry that does not start with a number counts as 0, hence two empty ones
  // give 0000.
  std::snprintf(expiration, sizeof expiration, "%02u%02u", month % 100, year % 100);
  billing.Expiration = expiration;
}

}  // namespace order
