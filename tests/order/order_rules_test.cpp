/*
 * Checks the order rules on plain records, with no dialog involved. CheckBilling returns nothing
 * for a billing that passes, or a refusal with a message and the field concerned, and it tidies
 * the record it is given. ApplyInstructions copies a set of choices into an order. Both start from
 * the same sample customer with direct billing, so a case states only what differs.
 */
#include "order/order_rules.h"

#include <gtest/gtest.h>

#include "resources/string_table.h"
#include "tests/support/customers.h"

namespace order {
namespace {

// Early January makes "26" a year gone by and leaves every month of 2027 current or still to come.
// The rows that expect the month message therefore use "0" and "1a".
const platform::LocalDateTime kToday{2027, 1, 2, 12, 0, 0};

// The customer's other fields pass as they are, so direct billing is accepted even with the card
// and date left empty.
BillingInfo Entries(int16_t kind, std::string card, std::string month, std::string year) {
  BillingInfo billing = BillingEntries(testing_support::DirectCustomer().billing);
  billing.Kind = kind;
  billing.CardNumber = std::move(card);
  billing.ExpMonth = std::move(month);
  billing.ExpYear = std::move(year);
  return billing;
}

// The rules the billing dialog and tozuk send share, over the record alone:
// the first refusal names its message and the entry to mend.
TEST(OrderRulesTest, TheBillingIsCheckedAsOkChecksIt) {
  struct Case {
    const char* name;
    BillingInfo billing;
    unsigned message;  // 0: it passes
    // A pointer to member lets a row name the exact entry to mend. It is null for rows that pass
    // and is then not compared.
    std::string BillingInfo::*field;
  };
  BillingInfo no_city = Entries(kDirectAccount, "", "", "");
  no_city.City = "   ";
  BillingInfo long_zip = Entries(kDirectAccount, "", "", "");
  long_zip.Zip = std::string(15, '1');
  BillingInfo no_account = Entries(kDirectAccount, "", "", "");
  no_account.DirectAccountNumber.clear();
  const std::string visa = "4111 1111 1111 1111";
  const Case cases[] = {
      {"direct", Entries(kDirectAccount, "", "", ""), 0, nullptr},
      {"blank city", no_city, resources::kTextNeedCity, &BillingInfo::City},
      {"long zip", long_zip, resources::kTextZipCode, &BillingInfo::Zip},
      {"no account", no_account, resources::kTextNeedAccount, &BillingInfo::DirectAccountNumber},
      {"visa", Entries(kVisa, visa, "12", "30"), 0, nullptr},
      {"visa check digit", Entries(kVisa, "4111 1111 1111 1112", "12", "30"),
       resources::kTextVisaInvalid, &BillingInfo::CardNumber},
      {"visa number as amex", Entries(kAmex, visa, "12", "30"), resources::kTextAmexInvalid,
       &BillingInfo::CardNumber},
      {"year gone", Entries(kVisa, visa, "12", "26"), resources::kTextExpirationYear,
       &BillingInfo::ExpYear},
      {"this year, a month to come", Entries(kVisa, visa, "12", "2027"), 0, nullptr},
      {"month gone this year", Entries(kVisa, visa, "0", "27"), resources::kTextExpirationMonth,
       &BillingInfo::ExpMonth},
      {"month not a number", Entries(kVisa, visa, "1a", "27"), resources::kTextExpirationMonth,
       &BillingInfo::ExpMonth},
  };
  for (const Case& c : cases) {
    // CheckBilling changes the record it checks, so it gets a copy and the table stays as written.
    BillingInfo billing = c.billing;
    std::optional<BillingRefusal> refusal = CheckBilling(billing, 7, kToday);
    EXPECT_EQ(refusal ? refusal->message : 0u, c.message) << c.name;
    if (refusal) {
      EXPECT_EQ(refusal->field, c.field) << c.name;
    }
  }
  // What passes is trimmed, with the expiration year made whole.
  BillingInfo billing = Entries(kVisa, "  " + visa + " ", "12", "30");
  ASSERT_FALSE(CheckBilling(billing, 7, kToday));
  // Only the outer spaces are gone; those between the groups of digits stay.
  EXPECT_EQ(billing.CardNumber, visa);
  EXPECT_EQ(billing.ExpYear, "2030");
}

TEST(OrderRulesTest, TheCourierIsTakenOnlyForACourierReturn) {
  for (char return_via : {'C', 'P'}) {
    // Built anew for each way of return, so that "Given" from the courier round cannot carry over
    // into the pickup round, where "Stored" must remain.
    OrderInstructions order = testing_support::DirectCustomer().order;
    order.CourierName = "Stored";
    InstructionChoices choices;
    choices.return_via = return_via;
    choices.rush = true;
    choices.rush_code = "  R7 ";
    choices.courier_name = "Given";
    ApplyInstructions(order, choices);
    EXPECT_EQ(order.CourierName, return_via == 'C' ? "Given" : "Stored") << return_via;
    EXPECT_EQ(order.RushCode, "R7");
    EXPECT_EQ(order.Priority, "RU");
    // Glass mounts were not chosen, which gives 'S'.
    EXPECT_EQ(order.MountCode, 'S');
  }
}

}  // namespace
}  // namespace order
