/*
 * Checks the mix and order instruction dialogs, the configuration dialog's ID characters and the
 * two-letter sequence counter. The instruction tests queue a script and press the main dialog's
 * button, which opens the dialog and plays the script. Results are then read from the file rows,
 * from the customer's order and from the profile on disk. Much of the checking concerns what
 * Cancel keeps and what it drops.
 */
#include "order/instruction_dialogs.h"

#include <gtest/gtest.h>

#include "order/config_dialog.h"
#include "resources/control_ids.h"
#include "tests/support/app_fixture.h"

namespace order {
namespace {

using platform::HeadlessWindow;
using namespace resources;  // the control ids

class InstructionDialogsTest : public testing_support::AppFixture {
 protected:
  void SetUp() override {
    // Added before Start so that they are listed when the main dialog is used; they become rows 0,
    // 1 and 2 in this order.
    for (const char* name : {"a.cps", "b.cps", "c.cps"}) AddFile(name, 10);
    Start();
  }
  // The script must be registered before the press, because the press is what runs it. Button 91
  // is disabled while no row is selected, so select rows first; Order needs no selection.
  void Mix(std::function<void(HeadlessWindow&)> script) {
    ui_.OnDialog("DLG_MIXINST", std::move(script));
    MainDialog().Press(91);
  }
  void Order(std::function<void(HeadlessWindow&)> script) {
    ui_.OnDialog("DLG_ORDERINST", std::move(script));
    MainDialog().Press(92);
  }
  const OrderInstructions& Instructions() const { return app_->customer.order; }
};

TEST_F(InstructionDialogsTest, MixIsPresetFromTheFirstSelectedFileAndAppliedToAll) {
  MainDialog().SelectRows(90, {0, 2});
  Mix([](HeadlessWindow& dialog) {
    EXPECT_EQ(dialog.GetText(kFirstCount, 8), "0");
    EXPECT_EQ(dialog.FocusedControl(), kFirstCount);
    dialog.Type(kFirstCount, "2");
    // The seven counts have consecutive control IDs, so this is counts[3]. The letter is dropped
    // and 15 remains.
    dialog.Type(kFirstCount + 3, "1x5");  // digits only
    dialog.Type(kFirstCount + 6, "");     // an empty count is 0
    dialog.Press(1);
  });
  // Column 6 of a row shows '*' for a file with a mix. Row 1 was not selected and stays blank.
  EXPECT_EQ(Rows()[0][6], '*');
  EXPECT_EQ(Rows()[1][6], ' ');
  EXPECT_EQ(Rows()[2][6], '*');
  orderdata::ProductMix expected;
  expected.counts = {2, 0, 0, 15, 0, 0, 0};
  EXPECT_EQ(Instructions().ProductMix, expected);
  EXPECT_FALSE(MainDialog().IsEnabled(91));  // nothing selected any more
  EXPECT_EQ(MainDialog().FocusedControl(), 94);

  // Both c.cps and the customer's order now hold 15 in counts[3]. The 0 expected below shows that
  // the preset comes from neither of them, only from the first selected row.
  MainDialog().SelectRows(90, {1, 2});
  Mix([](HeadlessWindow& dialog) {
    EXPECT_EQ(dialog.GetText(kFirstCount + 3, 8),
              "0");  // b.cps, the first selected one, has no mix
    dialog.Press(2);
  });
  EXPECT_EQ(Rows()[2][6], '*');
}

TEST_F(InstructionDialogsTest, OrderDialogFreshStateAndItsChoices) {
  Order([](HeadlessWindow& dialog) {
    EXPECT_TRUE(dialog.IsChecked(kModem));
    EXPECT_TRUE(dialog.IsChecked(kPickup));
    EXPECT_TRUE(dialog.IsChecked(kStandard));
    EXPECT_FALSE(dialog.IsChecked(kGlassMounts));
    EXPECT_FALSE(dialog.IsEnabled(kCourierName));
    EXPECT_EQ(dialog.GetText(kCourierName, 32), "");
    EXPECT_EQ(dialog.FocusedControl(), kModem);
    // Each of these choices displaces a default: diskette for modem, rush for standard, mail for
    // pickup.
    dialog.Press(kDiskette);
    dialog.Press(kRush);
    dialog.Press(kGlassMounts);
    dialog.Press(kMail);
    dialog.Type(kCustomServices, "  line one\r\nline two  ");
    dialog.Type(kRushCode, " R-42 ");
    dialog.Press(1);
  });
  const OrderInstructions& order = Instructions();
  EXPECT_TRUE(order.SendViaDiskette);
  EXPECT_EQ(order.ReturnVia, 'M');
  EXPECT_EQ(order.Priority, "RU");
  EXPECT_EQ(order.MountCode, 'G');
  // Only the ends are trimmed; the line break inside the text is kept.
  EXPECT_EQ(order.CustomServices, "line one\r\nline two");
  EXPECT_EQ(order.RushCode, "R-42");

  Order([](HeadlessWindow& dialog) {
    EXPECT_TRUE(dialog.IsChecked(kDiskette));
    EXPECT_TRUE(dialog.IsChecked(kMail));
    EXPECT_TRUE(dialog.IsChecked(kRush));
    EXPECT_TRUE(dialog.IsChecked(kGlassMounts));
    EXPECT_EQ(dialog.GetText(kCustomServices, 400), "line one\r\nline two");
    // Turns the mounts off again and then cancels, so the 'G' stored by the first run must
    // survive.
    dialog.Press(kGlassMounts);
    dialog.Press(2);
  });
  EXPECT_EQ(Instructions().MountCode, 'G');
}

TEST_F(InstructionDialogsTest, CourierRoundTripThroughMail) {
  app_->customer.order.CourierName = "FedEx";
  app_->customer.order.CourierAccount = "998877";
  Order([](HeadlessWindow& dialog) {
    dialog.Press(kCourier);
    EXPECT_TRUE(dialog.IsEnabled(kCourierName));
    EXPECT_EQ(dialog.GetText(kCourierName, 32), "FedEx");
    dialog.Type(kCourierName, "UPS");
    dialog.Press(kMail);  // away from Courier: the typed name is taken over
    EXPECT_EQ(dialog.GetText(kCourierName, 32), "");
    EXPECT_FALSE(dialog.IsEnabled(kCourierAccount));
    dialog.Press(kCourier);
    EXPECT_EQ(dialog.GetText(kCourierName, 32), "UPS");
    dialog.Press(kMail);
    dialog.Press(2);  // Cancel after a switch keeps what was taken over
  });
  EXPECT_EQ(Instructions().CourierName, "UPS");
  // Cancel treats the two differently: the courier name was taken over at the switch to Mail, but
  // the way of return is stored only by OK. Nothing has been written to the profile at this point.
  EXPECT_EQ(Instructions().ReturnVia, '\0');
  EXPECT_EQ(root_.Read("config/tozuk/TOZUK.INI").find("Courier="), std::string::npos);

  // ReturnVia is still unset, so the dialog opens on Pickup and OK stores 'P'.
  Order([](HeadlessWindow& dialog) { dialog.Press(1); });  // Pickup; the courier is stored anyway
  EXPECT_EQ(Instructions().ReturnVia, 'P');
  // The account was never typed. It went into the edit and back with the switches, and is written
  // after the name with a slash between.
  EXPECT_NE(root_.Read("config/tozuk/TOZUK.INI").find("Courier=UPS/998877\n"), std::string::npos);
}

TEST_F(InstructionDialogsTest, ConfigurationSetsTheIdCharacters) {
  struct Case {
    const char* typed;
    bool accepted;
  };
  // Exactly three letters pass, and they are stored in capitals. The accepted row stands last
  // because it changes the settings.
  for (const Case& c : {Case{"AB", false}, Case{"ABCD", false}, Case{"A1C", false},
                        Case{"A C", false}, Case{"abc", true}}) {
    ui_.shown.clear();
    ui_.OnDialog("DLG_CONFIG", [&](HeadlessWindow& dialog) {
      EXPECT_EQ(dialog.GetText(1001, 8), "AA");
      dialog.Type(1000, c.typed);
      dialog.Press(1);
      if (!dialog.ended()) {
        EXPECT_EQ(dialog.FocusedControl(), 1000);
        dialog.Press(2);
      }
    });
    Menu(116);
    EXPECT_EQ(Shown(), c.accepted ? std::vector<unsigned>{} : std::vector<unsigned>{3500})
        << c.typed;
  }
  EXPECT_EQ(app_->settings.id_chars, "ABC");
}

TEST(AdvanceSequenceTest, RunsFromAAToZZAndRoundAgain) {
  struct Case {
    const char* before;
    const char* after;
  };
  // The right letter counts first and carries into the left one at Z, so AZ gives BA, and ZZ
  // starts again at AA. A lone "A" gives the same result as "AA".
  for (const Case& c :
       {Case{"AA", "AB"}, Case{"AZ", "BA"}, Case{"ZY", "ZZ"}, Case{"ZZ", "AA"}, Case{"A", "AB"}}) {
    std::string sequence = c.before;
    AdvanceSequence(sequence);
    EXPECT_EQ(sequence, c.after) << c.before;
  }
}

}  // namespace
}  // namespace order
