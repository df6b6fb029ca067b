// Where the customer records are kept (the profile), and the rules of
// their billing. The records themselves are values of the order (orderdata/).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/settings.h"
#include "orderdata/customer_data.h"

namespace order {

// The records' values live with the order's other values.
using orderdata::BillingInfo;
using orderdata::BillingKind;
using orderdata::BillingKindWord;
using orderdata::ChooseWay;
using orderdata::CustomerData;
using orderdata::IsCardBilling;
using orderdata::kAmex;
using orderdata::kBillingKindWords;
using orderdata::kDirectAccount;
using orderdata::kMasterCard;
using orderdata::kVisa;
using orderdata::OrderInstructions;
using orderdata::WayOf;

bool IsBillingComplete(const BillingInfo& billing, int minimum_phone_digits);

// Reads ShipTo, BillInfo and Courier. Card numbers and the other order
// instructions are never stored.
void LoadCustomerData(const shell::Profile& profile, const std::string& section,
                      CustomerData& data);
void SaveBillingInfo(const shell::Profile& profile, const std::string& section,
                     const BillingInfo& billing);
void SaveCourier(const shell::Profile& profile, const std::string& section,
                 const OrderInstructions& order);
// The purchase order number `tozuk send` gives when its command line names
// none; the billing dialog asks for one at each order and stores none.
std::string LoadStandingPurchaseOrder(const shell::Profile& profile, const std::string& section);
void SaveStandingPurchaseOrder(const shell::Profile& profile, const std::string& section,
                               std::string_view number);
// The entry fields rebuilt from AccountNumber and Expiration, and back.
void RebuildEntryFields(BillingInfo& billing);
void DeriveAccount(BillingInfo& billing);

}  // namespace order
