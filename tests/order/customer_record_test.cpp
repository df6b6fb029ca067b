/*
 * Saves billing and courier data to a profile on disk, checks the raw text, then loads it back and
 * checks the fields. The fixture helpers open the profile anew for each call, so the file alone
 * carries state from a save to a load. The other tests stay in memory: which fields make a
 * BillingInfo complete, and how account and expiration are derived from the entry fields and split
 * up again.
 */
#include "order/customer_record.h"

#include <gtest/gtest.h>

#include "resources/string_table.h"
#include "tests/support/temp_directory.h"

namespace order {
namespace {

class CustomerRecordTest : public ::testing::Test {
 protected:
  shell::Profile Profile() const { return shell::Profile(dir_.File("TOZUK.INI"), strings_); }
  // Writes one section "S" holding just the given lines, so a case does not see the keys of the
  // case before it.
  CustomerData Load(const std::string& profile) {
    dir_.Write("TOZUK.INI", "[S]\n" + profile);
    CustomerData data;
    data.order.CourierName = "kept";  // the courier is not cleared by a load without one
    LoadCustomerData(Profile(), "S", data);
    return data;
  }
  testing_support::TempDirectory dir_;
  platform::StringTable strings_{resources::StringTableEntries()};
};

TEST_F(CustomerRecordTest, AddressRoundTripWithEscapes) {
  BillingInfo billing;
  billing.Contact = "Jane Doe";
  billing.Company = "A/B Graphics";
  billing.Street1 = "1 Main St. \\ Rear";
  billing.City = "Syracuse";
  billing.State = "NY";
  billing.Zip = "13088";
  billing.Kind = kDirectAccount;
  billing.AccountNumber = "1234567";
  SaveBillingInfo(Profile(), "S", billing);
  std::string stored = dir_.Read("TOZUK.INI");
  // A slash separates the fields, so a slash inside a value is stored as \/ and a backslash as \\.
  // Fields left unset keep their place as nothing between two slashes, as after the contact and
  // the street; without them the later fields would shift.
  EXPECT_NE(
      stored.find("ShipTo=Jane Doe//A\\/B Graphics/1 Main St. \\\\ Rear//Syracuse/NY/13088/\n"),
      std::string::npos)
      << stored;
  EXPECT_NE(stored.find("BillInfo=ZUK/1234567\n"), std::string::npos);

  CustomerData data;
  LoadCustomerData(Profile(), "S", data);
  EXPECT_EQ(data.billing.Company, "A/B Graphics");
  EXPECT_EQ(data.billing.Street1, "1 Main St. \\ Rear");
  EXPECT_EQ(data.billing.Zip, "13088");
  EXPECT_EQ(data.billing.Phone, "");
  EXPECT_EQ(data.billing.AccountNumber, "1234567");
}

TEST_F(CustomerRecordTest, CardDataNeverReachTheProfile) {
  BillingInfo billing;
  billing.Kind = kVisa;
  // The number is put in both fields, so it would show up whichever of the two were written.
  billing.AccountNumber = billing.CardNumber = "4111 1111 1111 1111";
  billing.Expiration = "0399";
  billing.PONumber = "PO-77";
  SaveBillingInfo(Profile(), "S", billing);
  OrderInstructions order;
  order.CourierName = "FedEx";
  order.CourierAccount = "12/34";
  order.RushCode = "RUSH1";
  SaveCourier(Profile(), "S", order);
  std::string stored = dir_.Read("TOZUK.INI");
  for (const char* secret : {"4111", "0399", "PO-77", "RUSH1"})
    EXPECT_EQ(stored.find(secret), std::string::npos) << secret;
  // The line end right after the word proves that no account follows it for a card.
  EXPECT_NE(stored.find("BillInfo=VISA\n"), std::string::npos);
  EXPECT_NE(stored.find("Courier=FedEx/12\\/34\n"), std::string::npos);
}

TEST_F(CustomerRecordTest, BillInfoWords) {
  struct Case {
    const char* value;
    int16_t kind;
    const char* account;
  };
  // The words compare with regard to case, and one that is not known, such as "visa" or "DINERS",
  // gives a direct account with no number. An account is cut to seven characters: 123456789 loads
  // as 1234567.
  for (const Case& c : {Case{"VISA", kVisa, ""}, Case{"MC", kMasterCard, ""},
                        Case{"AMEX", kAmex, ""}, Case{"ZUK/1234567", kDirectAccount, "1234567"},
                        Case{"ZUK/123456789", kDirectAccount, "1234567"},
                        Case{"DINERS", kDirectAccount, ""}, Case{"visa", kDirectAccount, ""}}) {
    CustomerData data = Load(std::string("BillInfo=") + c.value + "\n");
    EXPECT_EQ(data.billing.Kind, c.kind) << c.value;
    EXPECT_EQ(data.billing.AccountNumber, c.account) << c.value;
  }
  EXPECT_EQ(Load("").billing.Kind, 0);
  EXPECT_EQ(Load("").order.CourierName, "kept");
  // The courier name ends at the slash and is cut to 20 characters, here from 30.
  EXPECT_EQ(Load("Courier=" + std::string(30, 'x') + "/acct\n").order.CourierName,
            std::string(20, 'x'));
}

TEST_F(CustomerRecordTest, BillingIsCompleteOnlyWithEveryRequiredField) {
  BillingInfo billing;
  billing.Company = "Zukora";
  billing.Contact = "Jan";
  billing.Street1 = "1 Main St.";
  billing.City = "Syracuse";
  billing.State = "NY";
  billing.Zip = "1";
  billing.Phone = "1234567890";
  billing.AccountNumber = "1234567";
  // The second argument is the shortest phone number accepted: ten digits pass for 10, nine fail
  // for 10 but pass for 9.
  EXPECT_TRUE(IsBillingComplete(billing, 10));
  billing.Phone = "123456789";
  EXPECT_FALSE(IsBillingComplete(billing, 10));
  EXPECT_TRUE(IsBillingComplete(billing, 9));
  billing.Phone = "1234567890";
  for (std::string BillingInfo::*field :
       {&BillingInfo::Company, &BillingInfo::Street1, &BillingInfo::City, &BillingInfo::Zip,
        &BillingInfo::AccountNumber}) {
    // A new copy each round leaves just one field empty, so each refusal is due to that field.
    BillingInfo missing = billing;
    missing.*field = "";
    EXPECT_FALSE(IsBillingComplete(missing, 10));
  }
  BillingInfo short_contact = billing;
  // Two characters are too few for a contact, while the three of "Jan" passed above.
  short_contact.Contact = "Jo";
  EXPECT_FALSE(IsBillingComplete(short_contact, 10));
}

TEST(EntryFieldsTest, DerivedAndRebuilt) {
  BillingInfo card;
  card.Kind = kVisa;
  card.CardNumber = "4111-1111-1111-1111";
  card.ExpMonth = "3";
  card.ExpYear = "1995";
  DeriveAccount(card);
  EXPECT_EQ(card.AccountNumber, "4111-1111-1111-1111");
  // Month "3" is padded to "03" and the year "1995" gives its last two digits, which makes "0395".
  EXPECT_EQ(card.Expiration, "0395");
  RebuildEntryFields(card);
  EXPECT_EQ(card.ExpMonth, "03");
  EXPECT_EQ(card.ExpYear, "95");

  BillingInfo direct;
  direct.Kind = kDirectAccount;
  direct.DirectAccountNumber = "7654321";
  // An expiration left over from a card must be cleared once the account is a direct one.
  direct.Expiration = "0101";
  DeriveAccount(direct);
  EXPECT_EQ(direct.AccountNumber, "7654321");
  EXPECT_EQ(direct.Expiration, "");
}

}  // namespace
}  // namespace order
