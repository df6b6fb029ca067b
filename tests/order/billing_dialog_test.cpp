/*
 * Runs the billing dialog without a screen and checks what it refuses, what it stores and how it
 * opens. A test registers a script for DLG_BILLINFO; ShowBillingDialog then plays that script
 * against the dialog and returns 1 for an accepted entry, 0 for a cancelled one. Most scripts
 * start from one valid entry and spoil a single field, so the message that follows can only come
 * from that field. Accepted values are read back from the customer record in app_, and in one test
 * from the profile on disk as well.
 */
#include "order/billing_dialog.h"
#include "order/order_rules.h"

#include <gtest/gtest.h>

#include "resources/control_ids.h"
#include "tests/support/app_fixture.h"

namespace order {
namespace {

using platform::HeadlessWindow;
using namespace resources;  // the control ids

class BillingDialogTest : public testing_support::AppFixture {
 protected:
  void SetUp() override {
    Start();
    // FillValid enters 12/2026, which is the current month on this pinned date and still passes.
    // On the machine's own clock the same entry would be refused once that month was over.
    app_->order_context.now = [] { return platform::LocalDateTime{2026, 12, 20}; };
  }
  // A complete entry billed to a VISA card.
  static void FillValid(HeadlessWindow& dialog) {
    // Type replaces the text of a field, so a test can call this first and then type over the one
    // value it wants to change.
    dialog.Type(kBillingCompany, "Zukora Graphics");
    dialog.Type(kBillingContact, "Jane Doe");
    dialog.Type(kBillingStreet1, "1 Main St.");
    dialog.Type(kBillingCity, "Syracuse");
    dialog.Type(kBillingState, "NY");
    dialog.Type(kBillingZip, "13088");
    dialog.Type(kBillingPhone, "315 555 0100");
    dialog.Press(kRadioVisa);
    dialog.Type(kCardNumber, "4111 1111 1111 1111");
    dialog.Type(kExpMonth, "12");
    dialog.Type(kExpYear, "2026");
  }
  // Runs the dialog: fills it validly, applies change, presses OK.
  int Confirm(std::function<void(HeadlessWindow&)> change) {
    // Several tests call Confirm more than once and compare Shown() with the messages of the last
    // run alone, so those of earlier runs have to go first.
    ui_.shown.clear();
    ui_.OnDialog("DLG_BILLINFO", [this, change](HeadlessWindow& dialog) {
      FillValid(dialog);
      change(dialog);
      dialog.Press(1);
      // A refused OK leaves the dialog open. The focus has to be read at this point, before Cancel
      // ends the dialog and makes ShowBillingDialog return 0.
      if (!dialog.ended()) {
        refused_focus_ = dialog.FocusedControl();
        refused_selection_ = dialog.TextSelection(refused_focus_);
        dialog.Press(2);
      }
    });
    return ShowBillingDialog(app_->order_context);
  }
  // Written only when OK is refused. After an accepted run it still holds the control of an
  // earlier refusal, so read it only once a refusal is established.
  int refused_focus_ = 0;
  std::pair<int, int> refused_selection_;
};

TEST_F(BillingDialogTest, LimitsCountCharactersNotBytes) {
  // One character in two bytes of UTF-8. A limit of 50 bytes would keep 25 of them, where the
  // company field must keep 50.
  std::string e_acute = "\xc3\xa9";
  auto times = [](const std::string& text, int count) {
    std::string result;
    for (int i = 0; i < count; ++i) result += text;
    return result;
  };
  EXPECT_EQ(Confirm([&](HeadlessWindow& dialog) {
              dialog.Type(kBillingCompany, times(e_acute, 60));  // the edit keeps 50 characters
              EXPECT_EQ(dialog.GetText(kBillingCompany, 100), times(e_acute, 50));
              dialog.Type(kBillingState, times(e_acute, 2));
            }),
            1);
  EXPECT_EQ(app_->customer.billing.Company, times(e_acute, 50));
  EXPECT_EQ(app_->customer.billing.State, times(e_acute, 2));
  EXPECT_EQ(Confirm([&](HeadlessWindow& dialog) {
              dialog.Press(kRadioDirect);
              dialog.Type(kDirectAccountEdit, times(e_acute, 4));
            }),
            1);
  EXPECT_EQ(app_->customer.billing.AccountNumber, times(e_acute, 4));
}

TEST_F(BillingDialogTest, EachFieldRowRefusesWithItsMessage) {
  struct Case {
    int control;
    const char* text;
    unsigned message;
  };
  // The shortest passing values set these rows off: "Jo" is refused as a contact where "Jan"
  // passes in the next test, and three spaces count as an empty street because the text is trimmed
  // before it is measured.
  for (const Case& c : {Case{kBillingCompany, "", 6400}, Case{kBillingContact, "Jo", 6410},
                        Case{kBillingStreet1, "   ", 6420}, Case{kBillingCity, "", 6430},
                        Case{kBillingState, "N", 6440}, Case{kBillingZip, "", 6450},
                        Case{kBillingPhone, "555-1234", 6470}}) {
    EXPECT_EQ(Confirm([&](HeadlessWindow& dialog) { dialog.Type(c.control, c.text); }), 0);
    EXPECT_EQ(Shown(), std::vector<unsigned>{c.message}) << c.control;
    EXPECT_EQ(refused_focus_, c.control);
  }
  // The zip message carries the postal-code text behind it.
  Confirm([](HeadlessWindow& dialog) { dialog.Type(kBillingZip, ""); });
  // Shown() reports the single number 6450 for this refusal, so only the text can tell that string
  // 6460 is joined directly to its end.
  EXPECT_EQ(ui_.shown[0].text, *strings_.Load(6450) + *strings_.Load(6460));
}

TEST_F(BillingDialogTest, TrimmingAndMinimums) {
  // Confirm is not used here because the texts must be read after the refused OK and before
  // Cancel.
  std::string street_after;
  ui_.OnDialog("DLG_BILLINFO", [&](HeadlessWindow& dialog) {
    FillValid(dialog);
    dialog.Type(kBillingStreet1, "    ");
    dialog.Type(kBillingContact, "  Jan  ");
    dialog.Press(1);
    street_after = dialog.GetText(kBillingStreet1, 80);
    EXPECT_EQ(dialog.GetText(kBillingContact, 80), "Jan");  // trimmed text is put back
    // The street is empty once trimmed, so there is nothing to select and both ends of the
    // selection are 0.
    EXPECT_EQ(dialog.TextSelection(kBillingStreet1), std::make_pair(0, 0));
    dialog.Press(2);
  });
  ShowBillingDialog(app_->order_context);
  EXPECT_EQ(street_after, "");
  EXPECT_EQ(Shown(), std::vector<unsigned>{6420});

  EXPECT_EQ(Confirm([](HeadlessWindow& dialog) { dialog.Type(kBillingZip, "1"); }), 1);
  // "555-1234" has seven digits but eight characters and passes a minimum of 8, so the dash counts
  // towards it. With the default setting the same text is refused in the test above.
  app_->settings.minimum_phone_digits = 8;
  EXPECT_EQ(Confirm([](HeadlessWindow& dialog) { dialog.Type(kBillingPhone, "555-1234"); }), 1);
}

TEST_F(BillingDialogTest, CardNumbers) {
  struct Case {
    int radio;
    const char* number;
    unsigned message;  // 0: accepted
  };
  // Spaces and dashes between digits are skipped, while a letter or a dot refuses the number. The
  // check digit works on a sum with every second digit doubled: 4111 1111 1111 1111 gives 30, a
  // multiple of ten, and the same number ending in 1112 gives 31. That valid Visa number is still
  // refused as a MasterCard because of its first digit.
  for (const Case& c :
       {Case{kRadioVisa, "4111 1111 1111 1111", 0}, Case{kRadioVisa, "4111-1111-1111-1112", 6490},
        Case{kRadioVisa, "411111111111116", 6490}, Case{kRadioVisa, "4222222222222", 0},
        Case{kRadioAmex, "378282246310005", 0}, Case{kRadioAmex, "3782822463100051", 6480},
        Case{kRadioMasterCard, "5555555555554444", 0},
        Case{kRadioMasterCard, "5555a55555554444", 6500},
        Case{kRadioMasterCard, "5555.555555554444", 6500},
        Case{kRadioMasterCard, "4111111111111111", 6500}, Case{kRadioVisa, "", 6490},
        // Wrong lengths whose check digit is right: the length rule alone.
        Case{kRadioAmex, "3782822463100052", 6480}, Case{kRadioAmex, "37828224631003", 6480},
        Case{kRadioVisa, "41111111111114", 6490}, Case{kRadioVisa, "41111111111111113", 6490},
        Case{kRadioMasterCard, "555555555555442", 6500},
        Case{kRadioMasterCard, "55555555555544440", 6500}}) {
    int result = Confirm([&](HeadlessWindow& dialog) {
      dialog.Press(c.radio);
      dialog.Type(kCardNumber, c.number);
    });
    EXPECT_EQ(result, c.message == 0 ? 1 : 0) << c.number;
    EXPECT_EQ(Shown(), c.message == 0 ? std::vector<unsigned>{} : std::vector<unsigned>{c.message})
        << c.number;
    if (c.message != 0) {
      EXPECT_EQ(refused_focus_, kCardNumber);
    }
  }
  // The rule called directly, with the first digit and the lengths for Visa. The row with 14
  // digits above is refused although its check digit is right, so 13 and 16 are two accepted
  // lengths and not the ends of a range.
  EXPECT_TRUE(IsValidCardNumber("4111 1111 1111 1111", '4', 13, 16));
}

TEST_F(BillingDialogTest, ExpirationDates) {
  struct Case {
    const char* month;
    const char* year;
    unsigned message;
    const char* year_after;
  };
  // Today is in December 2026, so 11/2026 fails on the month and 6/2005 on the year. Short years
  // are made whole by century, 27 to 2027 but 95 to 1995, and the full year is put back into the
  // edit even when the date is refused. An empty year stays empty.
  for (const Case& c :
       {Case{"12", "26", 0, "2026"}, Case{"11", "2026", 6510, "2026"}, Case{"1", "27", 0, "2027"},
        Case{"6", "5", 6520, "2005"}, Case{"6", "95", 6520, "1995"},
        Case{"13", "2027", 6510, "2027"}, Case{"0", "2027", 6510, "2027"},
        Case{"", "2027", 6510, "2027"}, Case{"6", "", 6520, ""}}) {
    std::string year_after;
    ui_.shown.clear();
    ui_.OnDialog("DLG_BILLINFO", [&](HeadlessWindow& dialog) {
      FillValid(dialog);
      dialog.Type(kExpMonth, c.month);
      dialog.Type(kExpYear, c.year);
      dialog.Press(1);
      // Read after OK but before any Cancel, because OK is what rewrites the year.
      year_after = dialog.GetText(kExpYear, 8);
      if (!dialog.ended()) dialog.Press(2);
    });
    ShowBillingDialog(app_->order_context);
    EXPECT_EQ(Shown(), c.message == 0 ? std::vector<unsigned>{} : std::vector<unsigned>{c.message})
        << c.month << "/" << c.year;
    EXPECT_EQ(year_after, c.year_after) << c.month << "/" << c.year;
  }
}

TEST_F(BillingDialogTest, DirectBillingNeedsItsAccountNumberOnly) {
  EXPECT_EQ(Confirm([](HeadlessWindow& dialog) {
              dialog.Press(kRadioDirect);
              EXPECT_FALSE(dialog.IsEnabled(kCardNumber));
              EXPECT_TRUE(dialog.IsEnabled(kDirectAccountEdit));
              // Type reaches the edit even while it is disabled. The bad card text is therefore
              // present when OK runs, and the only message is still the one for the account
              // number.
              dialog.Type(kCardNumber, "not a card");
            }),
            0);
  EXPECT_EQ(Shown(), std::vector<unsigned>{6530});
  EXPECT_EQ(refused_focus_, kDirectAccountEdit);
  EXPECT_EQ(Confirm([](HeadlessWindow& dialog) {
              dialog.Press(kRadioDirect);
              dialog.Type(kCardNumber, "old card");
              dialog.Type(kDirectAccountEdit, "1234567");
            }),
            1);
  EXPECT_EQ(app_->customer.billing.Kind, kDirectAccount);
  EXPECT_EQ(app_->customer.billing.AccountNumber, "1234567");
  EXPECT_EQ(app_->customer.billing.CardNumber, "old card");  // still stored from the edit
}

TEST_F(BillingDialogTest, NothingIsStoredAfterARefusal) {
  std::string before = root_.Read("config/tozuk/TOZUK.INI");
  Confirm([](HeadlessWindow& dialog) { dialog.Type(kCardNumber, "4111 1111 1111 1112"); });
  EXPECT_EQ(root_.Read("config/tozuk/TOZUK.INI"), before);
  // The company typed was valid, yet it is not in the record either: one refused field keeps back
  // the whole entry, in memory as well as on disk.
  EXPECT_EQ(app_->customer.billing.Company, "");

  EXPECT_EQ(Confirm([](HeadlessWindow&) {}), 1);
  const BillingInfo& billing = app_->customer.billing;
  EXPECT_EQ(billing.Kind, kVisa);
  // AccountNumber holds the card number for a card, spaces included, and the direct account number
  // for direct billing.
  EXPECT_EQ(billing.AccountNumber, "4111 1111 1111 1111");
  // Month and year are packed as two digits each, so 12 and 2026 become "1226".
  EXPECT_EQ(billing.Expiration, "1226");
  std::string stored = root_.Read("config/tozuk/TOZUK.INI");
  // The line break in the search text shows that nothing follows the kind on this line. The next
  // check looks for the first digits of the card, which must not reach the file.
  EXPECT_NE(stored.find("BillInfo=VISA\n"), std::string::npos);
  EXPECT_EQ(stored.find("4111"), std::string::npos);
}

TEST_F(BillingDialogTest, OpeningRebuildsTheEntriesAndFocusesTheCompany) {
  app_->customer.billing.Kind = kAmex;
  app_->customer.billing.AccountNumber = "378282246310005";
  // Opening splits this into month "07" and year "28". The year is shown with two digits, since it
  // is OK that makes it whole.
  app_->customer.billing.Expiration = "0728";
  app_->customer.billing.Company = "Zukora";
  ui_.OnDialog("DLG_BILLINFO", [](HeadlessWindow& dialog) {
    EXPECT_TRUE(dialog.IsChecked(kRadioAmex));
    EXPECT_FALSE(dialog.IsChecked(kRadioDirect));
    EXPECT_EQ(dialog.GetText(kCardNumber, 32), "378282246310005");
    EXPECT_EQ(dialog.GetText(kExpMonth, 8), "07");
    EXPECT_EQ(dialog.GetText(kExpYear, 8), "28");
    EXPECT_EQ(dialog.FocusedControl(), kBillingCompany);
    // The whole of "Zukora" is selected, 0 to 6, so typing replaces it.
    EXPECT_EQ(dialog.TextSelection(kBillingCompany), std::make_pair(0, 6));
    EXPECT_EQ(dialog.TextLimit(kBillingPhone), 24u);
    dialog.Type(kExpYear, "2a8");  // digits only
    EXPECT_EQ(dialog.GetText(kExpYear, 8), "28");
    dialog.Press(2);
  });
  EXPECT_EQ(ShowBillingDialog(app_->order_context), 0);
}

}  // namespace
}  // namespace order
