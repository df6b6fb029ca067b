/*
 * Drives the communications dialog and the special settings dialog through scripted headless
 * windows, then checks the profile's keys, the destinations, the comm settings and the messages
 * shown. A script is registered with OnDialog before the press that opens its dialog, and it runs
 * while that dialog is open. Start loads the program's records from the profile, so a second Start
 * in a test shows whether what was stored can be read back. The last test needs no application and
 * works on a string table of its own.
 */
#include "comms/comm_dialogs.h"

#include <gtest/gtest.h>

#include "resources/control_ids.h"
#include "shell/app/main_window.h"
#include "tests/support/app_fixture.h"
#include "tests/support/customers.h"

namespace comms {
namespace {

using platform::HeadlessWindow;
using namespace resources;  // the control ids

class CommDialogTest : public testing_support::AppFixture {
 protected:
  std::string Ini() { return root_.Read("config/tozuk/TOZUK.INI"); }
  std::string Key(const std::string& key) {
    return app_->settings.profile(strings_).ReadSetting("Zukora ToZUK-Windows", key, "<none>",
                                                        4096);
  }
  // Called before Start, which is what loads these lines.
  void WriteKeys(const std::string& lines) {
    std::filesystem::create_directories(root_.File("config/tozuk"));
    root_.Write("config/tozuk/TOZUK.INI", "[Zukora ToZUK-Windows]\n" + lines);
  }
  // Runs the communications dialog with the script; its result.
  int Comm(std::function<void(HeadlessWindow&)> script) {
    ui_.OnDialog("DLG_COMM", std::move(script));
    return ShowCommDialog(app_->comms_context);
  }
  // The entry dialog's script is registered first because pressing kAddEntry opens that dialog at
  // once. The name and phone are captured by value, so the script does not depend on this
  // function's arguments.
  static void Add(testing_support::ScriptedWindowing& ui, HeadlessWindow& comm, std::string name,
                  std::string phone) {
    ui.OnDialog("DLG_ADDENTRY", [name, phone](HeadlessWindow& entry) {
      entry.Type(kEntryName, name);
      entry.Type(kEntryPhone, phone);
      entry.Press(platform::kIdOk);
    });
    comm.Press(kAddEntry);
  }
  Destinations& destinations() { return app_->destinations; }
};

// The second entry is longer than its fields show. Its name of 35 characters is stored whole but
// listed as 27 and "...", while its phone of 24 digits is down to 20 in both the list and the key.
// The slash in the first name is stored escaped, since a bare one separates name and phone. SD
// keeps the current entry by name, and the entry added last becomes the current one.
TEST_F(CommDialogTest, AddedEntriesAreStoredInOrderAndTheNewOneIsCurrent) {
  Start();
  EXPECT_EQ(destinations().CurrentDestination, 0);  // SD "None" names nothing
  EXPECT_EQ(Comm([this](HeadlessWindow& comm) {
              Add(ui_, comm, "Main/West", "555 0100");
              Add(ui_, comm, std::string(35, 'n'), std::string(24, '7'));
              Add(ui_, comm, "Syracuse", "555 0300");
              EXPECT_EQ(comm.ListRows(kDestinationList),
                        (std::vector<std::string>{
                            "\u00a0\tMain/West\t555 0100",
                            "\u00a0\t" + std::string(27, 'n') + "...\t" + std::string(20, '7'),
                            "\u00a0\tSyracuse\t555 0300"}));
              EXPECT_EQ(comm.SelectedRows(kDestinationList), std::vector<int>{2});
              comm.Press(platform::kIdOk);
            }),
            1);
  EXPECT_EQ(Key("LOC000"), "Main\\/West/555 0100");
  EXPECT_EQ(Key("LOC001"), std::string(35, 'n') + "/" + std::string(20, '7'));
  EXPECT_EQ(Key("SD"), "Syracuse");
  EXPECT_EQ(destinations().DialNumber, "555 0300");
  EXPECT_EQ(destinations().CurrentDestination, UserCode(2));

  Start();  // a new start finds them, and the current one by its name
  EXPECT_EQ(destinations().UserCount(), 3);
  EXPECT_EQ(destinations().GetUserDestination(0)->name, "Main/West");
  EXPECT_EQ(destinations().CurrentDestination, UserCode(2));
  EXPECT_EQ(destinations().DialNumber, "555 0300");
}

// Entries after a removed one move down, so the LOC keys stay without gaps. Removing row 1 of
// three leaves d0 and d2, with d2 now under LOC001. Removing row 0 three times from five takes d0,
// d1 and d2, because the next entry moves into row 0 each time.
TEST_F(CommDialogTest, RemovingRenumbersAndEmptiesTheKeysLeftOver) {
  struct Case {
    int loaded, row, removed;  // removed times the row given
    std::vector<std::string> kept;
  };
  for (const Case& c : {Case{3, 1, 1, {"d0", "d2"}}, Case{5, 0, 3, {"d3", "d4"}}}) {
    std::string keys;
    for (int i = 0; i < c.loaded; ++i)
      keys +=
          "LOC00" + std::to_string(i) + "=d" + std::to_string(i) + "/55" + std::to_string(i) + "\n";
    WriteKeys(keys + "SD=d0\n");
    Start();
    Comm([&](HeadlessWindow& comm) {
      for (int i = 0; i < c.removed; ++i) {
        comm.SelectRow(kDestinationList, c.row);
        // The answer to the confirmation is queued before the press, since the question is asked
        // during it.
        ui_.answers.push_back(platform::kIdOk);
        comm.Press(kRemoveEntry);
      }
      // Also expected in the first case, where d1 is removed although SD names d0.
      EXPECT_EQ(destinations().CurrentDestination, 0) << "removing the current leaves none";
      EXPECT_EQ(comm.DefaultButton(), platform::kIdOk);
      comm.Press(platform::kIdOk);
    });
    // The first two characters are the name; the phone after the slash is not compared.
    for (size_t i = 0; i < c.kept.size(); ++i)
      EXPECT_EQ(Key("LOC00" + std::to_string(i)).substr(0, 2), c.kept[i]) << c.loaded;
    for (int i = static_cast<int>(c.kept.size()); i < c.loaded; ++i)
      EXPECT_EQ(Key("LOC00" + std::to_string(i)), "") << c.loaded << " key " << i;
    EXPECT_EQ(destinations().CurrentDestination, 0);
    Start();
    EXPECT_EQ(destinations().UserCount(), static_cast<int>(c.kept.size()));
  }
}

// An order valid at first must be refused once its destination is gone. SD and DialNumber still
// hold the removed entry, so a check that looked at those instead of CurrentDestination would let
// the order through.
TEST_F(CommDialogTest, RemovingTheCurrentDestinationStopsModemOrders) {
  WriteKeys("LOC000=Home/5550100\nSD=Home\n");
  AddFile("a.cps", 10);
  Start();
  app_->customer = testing_support::DirectCustomer();  // modem, billing complete
  app_->settings.host.password = "SECRET^M";
  orderdata::ProductMix mix;
  mix.counts[0] = 1;
  app_->files.SetMix("a.cps", mix);
  // Shows that the order is otherwise complete, so the refusal further down can come only from the
  // removal.
  EXPECT_EQ(dispatch::ValidateOrder(app_->dispatch, shell::OrderOfRecords(*app_)), std::nullopt);
  Comm([this](HeadlessWindow& comm) {
    comm.SelectRow(kDestinationList, 0);
    ui_.answers.push_back(platform::kIdOk);
    comm.Press(kRemoveEntry);
    comm.Press(platform::kIdOk);
  });
  EXPECT_EQ(destinations().CurrentDestination, 0);
  EXPECT_EQ(Key("SD"), "Home");  // SD and DialNumber still hold the removed entry
  // Clears the messages shown so far, so that the last check sees the refusal's message alone.
  ui_.shown.clear();
  std::optional<dispatch::Refusal> refusal =
      dispatch::ValidateOrder(app_->dispatch, shell::OrderOfRecords(*app_));
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->check, dispatch::Refusal::Check::kDestination);
  EXPECT_EQ(Shown(), std::vector<unsigned>{3400});
}

// Cancel must undo changes of three kinds: two added entries, another selected row and another
// speed. The profile is compared as a whole text, which would also reveal a key written and not
// taken back.
TEST_F(CommDialogTest, CancelRestoresEverythingItChanged) {
  WriteKeys("LOC000=Home/5550100\nLOC001=Office/5550200\nSD=Home\n");
  Start();
  std::string before = Ini();
  std::string dial = destinations().DialNumber;
  EXPECT_EQ(Comm([this](HeadlessWindow& comm) {
              Add(ui_, comm, "One", "1");
              Add(ui_, comm, "Two", "2");
              comm.SelectRow(kDestinationList, 1);  // Office
              comm.Press(kSpeed2400);
              comm.Press(platform::kIdCancel);
            }),
            0);
  EXPECT_EQ(Ini(), before);
  EXPECT_EQ(destinations().UserCount(), 2);  // reloaded without the two
  EXPECT_EQ(destinations().CurrentDestination, UserCode(0));
  EXPECT_EQ(destinations().SelectedDestination, "Home");
  EXPECT_EQ(destinations().DialNumber, dial);
  EXPECT_EQ(app_->comm.LineSpeed, 1200);
}

// The file's minutes are read before and after, and must drop from 45 to 23 when the speed doubles
// from 1200 to 2400. Choosing the special set disables the standard controls without clearing
// them, so going back to the standard set brings back the choices made before.
TEST_F(CommDialogTest, TheStandardChoicesAndTheSpecialSwitch) {
  AddFile("big.cps", 200000);
  Start();
  EXPECT_NE(Rows()[0].find("45 minutes"), std::string::npos) << Rows()[0];
  Comm([](HeadlessWindow& comm) {
    for (int id : {kSpeed1200, kTone, kCom1, kStandardSet}) EXPECT_TRUE(comm.IsChecked(id));
    comm.Press(kSpeed2400);
    comm.Press(kRotary);
    comm.Press(kSpecialSet);
    // Special disables the standard groups; their marks stay.
    for (int id : {kSpeed1200, kSpeed2400, kSpeedGroup, kTone, kRotary, kDialingGroup, kCom1, kCom2,
                   kPortGroup})
      EXPECT_FALSE(comm.IsEnabled(id)) << id;
    EXPECT_TRUE(comm.IsChecked(kSpeed2400));
    comm.Press(kStandardSet);
    EXPECT_TRUE(comm.IsEnabled(kSpeed1200));
    comm.Press(platform::kIdOk);
  });
  // The rotary choice appears twice: as P in the stored text and as ATDP in the dial prefix.
  EXPECT_EQ(Key("R"), "2400/P/COM1:/STANDARD");
  EXPECT_EQ(app_->comm.LineSpeed, 2400);
  EXPECT_EQ(app_->comm.DialPrefix, "ATDP");
  // The minutes follow the new speed at once.
  EXPECT_NE(Rows()[0].find("23 minutes"), std::string::npos) << Rows()[0];
}

class SpecialSettingsTest : public CommDialogTest {
 protected:
  // Runs the special dialog from the communications dialog; then OK there.
  void Special(std::function<void(HeadlessWindow&)> script) {
    // The inner script is registered from within the outer one, just before the press that opens
    // the special dialog. The outer OK follows whatever the inner script did, so a test that
    // cancels the special dialog still goes through the outer dialog's storing.
    Comm([this, script](HeadlessWindow& comm) {
      ui_.OnDialog("DLG_SETSPECIAL", script);
      comm.Press(kSetSpecial);
      comm.Press(platform::kIdOk);
    });
  }
};

// A refused value is corrected in its field, which gets the focus, and the dialog stays open with
// one message. Delays outside their range go to the nearer limit, so 5 becomes 10 and 130 becomes
// 120. Speeds go to one from a list, so 2000 becomes 2400. An empty offset delay or speed becomes
// the lowest value.
TEST_F(SpecialSettingsTest, TheChecksRefuseAndCorrectInTheirOrder) {
  struct Case {
    int id;
    const char* typed;
    unsigned message;  // 0: accepted
    const char* corrected;
  };
  for (const Case& c :
       {Case{kSpecialOffsetDelay, "5", 6542, "10"}, Case{kSpecialOffsetDelay, "130", 6542, "120"},
        Case{kSpecialOffsetDelay, "", 6542, "10"}, Case{kSpecialBaseDelay, "0", 6541, "1"},
        Case{kSpecialBaseDelay, "121", 6541, "120"}, Case{kSpecialSpeed, "9000", 6540, "9600"},
        Case{kSpecialSpeed, "450", 6540, "300"}, Case{kSpecialSpeed, "2000", 6540, "2400"},
        Case{kSpecialSpeed, "", 6540, "300"}, Case{kSpecialSpeed, "9600", 0, "9600"}}) {
    Start();
    std::string field_after;
    bool ended = false;
    Special([&](HeadlessWindow& special) {
      special.Paste(c.id, c.typed);
      special.Press(platform::kIdOk);
      // Read inside the script, while the dialog's window is still there, and compared after the
      // run.
      field_after = special.GetText(c.id, 16);
      ended = special.ended();
      if (!ended) {
        EXPECT_EQ(special.FocusedControl(), c.id);
      }
    });
    EXPECT_EQ(ended, c.message == 0) << c.typed;
    EXPECT_EQ(Shown(), c.message == 0 ? std::vector<unsigned>{} : std::vector<unsigned>{c.message})
        << c.id << " " << c.typed;
    EXPECT_EQ(field_after, c.corrected) << c.typed;
  }
}

// The stored text holds 255 characters: one more is refused. The fields
// keep their own limits of 79.
TEST_F(SpecialSettingsTest, TheSpecialTextFitsItsFieldToTheLastCharacter) {
  // "USA/1/10/1200/COM1:/" + 79 + "/" + 79 + "/" + the hang-up + "/0": 182 and the hang-up.
  for (size_t hang_up : {size_t{73}, size_t{74}}) {
    Start();
    ui_.shown.clear();
    bool ended = false;
    Special([&](HeadlessWindow& special) {
      special.Type(kSpecialPort, "COM1:");
      special.Type(kSpecialInit, std::string(79, 'I'));
      special.Type(kSpecialDialPrefix, std::string(79, 'D'));
      special.Type(kSpecialDisconnect, std::string(hang_up, 'H'));
      special.Press(platform::kIdOk);
      ended = special.ended();
      if (!ended) special.Press(platform::kIdCancel);
    });
    // With 73 characters the text is 182 + 73 = 255 long and is accepted; with 74 it would be 256.
    EXPECT_EQ(ended, hang_up == 73) << hang_up;
    if (hang_up == 73) {
      EXPECT_EQ(Key("S").size(), 255u) << Key("S");
      Start();  // read back whole
      EXPECT_EQ(app_->settings.special_text, Key("S"));
      EXPECT_TRUE(Shown().empty());
    } else {
      EXPECT_EQ(Shown(), std::vector<unsigned>{1808});
    }
  }
}

// A device path of 64 characters fits beside the default modem commands,
// and comes back whole: the modem gets its dial prefix and hang-up.
TEST_F(SpecialSettingsTest, ALongDevicePathFitsBesideTheDefaultCommands) {
  const std::string path = "/dev/serial/by-id/usb-Zukora_Modem_56k_0123456789abcdef-if00-p00";
  ASSERT_EQ(path.size(), 64u);
  Start();
  Special([&](HeadlessWindow& special) {
    special.Type(kSpecialPort, path);
    special.Press(platform::kIdOk);
    EXPECT_TRUE(special.ended());
  });
  std::string stored = Key("S");
  // The path's four slashes are stored with a backslash before them, so its 64 characters take 68
  // of the 255.
  EXPECT_NE(stored.find("\\/dev\\/serial\\/by-id\\/usb-Zukora"), std::string::npos) << stored;
  EXPECT_NE(stored.find("/ATDT/%%%+++%%%%^M%ATH0^M/0"), std::string::npos) << stored;
  Start();
  EXPECT_EQ(app_->settings.special_text, stored);
}

TEST_F(SpecialSettingsTest, ADevicePathIsKeptAndWrittenOnOk) {
  Start();
  Special([](HeadlessWindow& special) {
    EXPECT_EQ(special.GetText(kSpecialInit, 80), "^MATZ^M%%%ATV1Q0S10=140^M");
    EXPECT_FALSE(special.IsEnabled(kSpecialOffsetDelay));  // USA
    special.Press(kSpecialInternational);
    EXPECT_TRUE(special.IsEnabled(kSpecialOffsetDelay));
    special.Type(kSpecialSpeed, "19200");
    special.Type(kSpecialPort, "/dev/ttyUSB0");
    special.Type(kSpecialInit, "ATZ^M");  // the default would not leave room for the path
    special.Press(kSpecialFlowControl);
    special.Press(platform::kIdOk);
    EXPECT_TRUE(special.ended());
  });
  // The fields are the country, base delay, offset delay, speed, port, initialization, dial
  // prefix, hang-up and flow control. The slashes of the port are escaped so that they do not end
  // its field.
  EXPECT_EQ(Key("S"), "Intl/1/10/19200/\\/dev\\/ttyUSB0/ATZ^M/ATDT/%%%+++%%%%^M%ATH0^M/1");
  // The special text has been stored; this second run chooses the special set, after which its
  // port, speed and handshake are expected in the comm settings.
  Comm([](HeadlessWindow& comm) {
    comm.Press(kSpecialSet);
    comm.Press(platform::kIdOk);
  });
  EXPECT_EQ(app_->comm.PortName, "/dev/ttyUSB0");
  EXPECT_EQ(app_->comm.LineSpeed, 19200);
  EXPECT_TRUE(app_->comm.HardwareHandshake);
  Start();
  EXPECT_EQ(app_->comm.PortName, "/dev/ttyUSB0");
}

// The prefixing box says whether every control character is prefixed: by
// default never (a line without hardware flow control prefixes the few it
// can lose, one with it the framing's); a click stores a choice, a click
// back the default.
TEST_F(SpecialSettingsTest, ThePrefixingBoxFollowsTheHandshakeUntilClicked) {
  Start();
  EXPECT_EQ(app_->comm.Prefixing, kermit::Prefixing::kCautious);
  Comm([this](HeadlessWindow& comm) {
    EXPECT_FALSE(comm.IsChecked(kPrefixEveryControl));  // no hardware flow control
    comm.Press(kSpecialSet);
    ui_.OnDialog("DLG_SETSPECIAL", [](HeadlessWindow& special) {
      special.Press(kSpecialFlowControl);
      special.Press(platform::kIdOk);
    });
    comm.Press(kSetSpecial);
    EXPECT_FALSE(comm.IsChecked(kPrefixEveryControl));
    comm.Press(platform::kIdOk);
  });
  // Flow control changed the prefixing in use, but the box was not clicked, so no key has been
  // written.
  EXPECT_EQ(Key("Prefixing"), "<none>");
  EXPECT_EQ(app_->comm.Prefixing, kermit::Prefixing::kFraming);
  // Two runs with one click each: the first stores "safe", the second goes back to the empty
  // default. The comparison below expects framing exactly when the stored text is empty.
  for (const char* stored : {"safe", ""}) {
    Comm([](HeadlessWindow& comm) {
      comm.Press(kPrefixEveryControl);
      comm.Press(platform::kIdOk);
    });
    EXPECT_EQ(app_->settings.prefixing, stored);
    EXPECT_EQ(app_->comm.Prefixing == kermit::Prefixing::kFraming, *stored == '\0');
  }
  EXPECT_EQ(Key("Prefixing"), "");
}

TEST_F(SpecialSettingsTest, DefaultsThenCancelChangesNothingAndTooLongIsRefused) {
  Start();
  std::string before = Ini();
  Comm([this](HeadlessWindow& comm) {
    ui_.OnDialog("DLG_SETSPECIAL", [](HeadlessWindow& special) {
      special.Type(kSpecialSpeed, "2400");
      special.Press(kSpecialDefaults);
      EXPECT_EQ(special.GetText(kSpecialSpeed, 16), "1200");
      special.Press(platform::kIdCancel);
    });
    comm.Press(kSetSpecial);
    comm.Press(platform::kIdOk);
  });
  // The special dialog was cancelled but the outer one ended with OK, so this also shows that an
  // OK without changes leaves the profile's text as it was.
  EXPECT_EQ(Ini(), before);

  // Each command keeps within its own limit of 79, yet together they are too long: with the other
  // default fields and the separators the text takes 254 characters before the port is counted.
  // The focus and the message point to the initialization command, the longest of the three.
  Special([](HeadlessWindow& special) {
    special.Type(kSpecialInit, std::string(79, 'I'));
    special.Type(kSpecialDialPrefix, std::string(78, 'D'));
    special.Type(kSpecialDisconnect, std::string(78, 'H'));
    special.Press(platform::kIdOk);
    EXPECT_FALSE(special.ended());
    EXPECT_EQ(special.FocusedControl(), kSpecialInit);
  });
  ASSERT_EQ(Shown(), std::vector<unsigned>{1808});
  EXPECT_NE(ui_.shown[0].text.find("Initialization Command"), std::string::npos);
  EXPECT_EQ(Ini(), before);
}

// Presets are read from consecutive ids starting at 16000, so the missing 16002 ends them and
// 16003 is not reached. A prefix is put before the phone when it is asked for: "0" and "5550200"
// give "05550200".
TEST(PresetDestinationTest, PresetsComeFromTheStringTableWithTheirPrefixes) {
  std::vector<platform::StringEntry> entries(resources::StringTableEntries().begin(),
                                             resources::StringTableEntries().end());
  entries.push_back({16000, "Zukora Center/5550100"});
  entries.push_back({16001, "Night Desk/5550200"});
  entries.push_back({16003, "Gap/1"});  // after a gap: not a preset
  platform::StringTable strings(entries);
  Destinations destinations(strings);
  EXPECT_EQ(destinations.GetPresetDestination(1)->phone, "5550200");
  EXPECT_FALSE(destinations.GetPresetDestination(2));
  destinations.SetPresetPrefix(1, "9,");
  destinations.SetPresetPrefix(0, "8");
  destinations.SetPresetPrefix(1, "0");
  // Ordered by preset number although preset 1 was set first, and its second prefix has replaced
  // "9,".
  EXPECT_EQ(destinations.PresetPrefixes, "0:8/1:0/");
  EXPECT_EQ(destinations.GetPresetDestination(1)->phone, "05550200");
  EXPECT_EQ(destinations.GetPresetPrefix(2), "");
  // SD naming nothing makes preset 0 current, in memory.
  destinations.SelectedDestination = "None";
  destinations.FindCurrentDestination(true);
  // Here 0 is the first preset. In the dialog tests above, the same 0 goes with no destination at
  // all.
  EXPECT_EQ(destinations.CurrentDestination, 0);
  EXPECT_EQ(destinations.SelectedDestination, "Zukora Center");
  // The prefix "8" of preset 0 is already part of the number to dial.
  EXPECT_EQ(destinations.DialNumber, "85550100");
}

}  // namespace
}  // namespace comms
