// The control ids of the order dialogs, for their procedures and for the
// callers that fill them without a display.
#pragma once

namespace order {

// DLG_BILLINFO
enum BillingControl : int {
  kBillingCompany = 700,
  kCardNumber = 725,
  kExpMonth = 726,
  kExpYear = 727,
  kDirectAccountEdit = 728,
  kPurchaseOrder = 729,
  kRadioDirect = 720,
  kRadioMasterCard = 721,
  kRadioVisa = 722,
  kRadioAmex = 723,
};

// DLG_MIXINST: the seven counts from kFirstCount on.
inline constexpr int kFirstCount = 800;
inline constexpr int kCounts = 7;

// DLG_ORDERINST
enum OrderControl : int {
  kModem = 807,
  kDiskette = 808,
  kCourier = 809,
  kMail = 810,
  kPickup = 811,
  kStandard = 812,
  kRush = 813,
  kCustomServices = 814,
  kRushCode = 815,
  kGlassMounts = 820,
  kCourierName = 821,
  kCourierAccount = 822,
  kCourierLabel = 823,
  kAccountLabel = 824,
};

}  // namespace order
