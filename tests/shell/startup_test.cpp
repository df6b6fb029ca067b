/*
 * Starts the program again and again in a temporary directory and checks what it reads, writes and
 * reports. Start builds a new AppContext and hands it to RunStartup with an environment that
 * points into that directory; WriteProfile prepares the stored settings before it. The results are
 * seen in app_, in the bytes of the profile and in the boxes recorded by ui_. A return of false
 * means that the start was given up, while many failures are only reported and leave the defaults
 * in force. SecondCopyTest adds a second context that takes its settings from an encoded block of
 * the first.
 */
#include "shell/app/startup.h"

#include "shell/app/instance_data.h"
#include "shell/app/main_window.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include "platform/scripted/scripted_comm_driver.h"
#include "resources/string_table.h"
#include "tests/support/scripted_windowing.h"
#include "tests/support/temp_directory.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

// The exact bytes of a first start, order included. A slash separates the fields of a value, so
// one inside a field is written with a backslash: the compression line holds the field 1 and the
// path /tmp/. MinimumPhoneDigits and SaveLog are not written, though both have a default in
// memory.
const char kFreshProfile[] =
    "[Zukora ToZUK-Windows]\n"
    "R=1200/T/COM1:/STANDARD\n"
    "S=USA/1/10/1200/COM1:/^MATZ^M%%%ATV1Q0S10=140^M/ATDT/%%%+++%%%%^M%ATH0^M/0\n"
    "SD=None\n"
    "Connect=CONNECT/CONNECT 1200/CONNECT 2400/CONNECT 4800/CONNECT 9600\n"
    "NoCarrier=NO CARRIER/NO TONE/NO DIALTONE/NO ANSWER/BUSY/ERROR\n"
    "Compression=1/\\/tmp\\/\n"
    "Extension=1/CPS\n"
    "IDChars=AAA\n"
    "SEQChars=AA\n";

class StartupTest : public ::testing::Test {
 protected:
  // Only the working directory is made here. The directories for the configuration are missing, so
  // a first start has to create its own.
  StartupTest() {
    fs::create_directories(root_.File("work"));
    environment_.config_directory = root_.File("config");
    environment_.system_config_directory = root_.File("etc/");
    environment_.executable_path = root_.File("bin/tozuk");
    environment_.working_directory = root_.File("work/");
  }

  // A fresh application each time, as a new start of the program.
  bool Start(std::vector<std::string> args = {}, const platform::StringTable* strings = nullptr) {
    // The boxes of an earlier start are dropped, so a test counts only those of its latest one.
    ui_.shown.clear();
    app_.emplace(AppServices{strings ? *strings : strings_, ui_, clock_, driver_});
    return RunStartup(*app_, environment_, args);
  }
  std::string ProfilePath() const { return root_.File("config/tozuk/TOZUK.INI"); }
  std::string Profile() const { return root_.Read("config/tozuk/TOZUK.INI"); }
  void WriteProfile(const std::string& bytes) const {
    fs::create_directories(root_.File("config/tozuk"));
    root_.Write("config/tozuk/TOZUK.INI", bytes);
  }

  testing_support::TempDirectory root_;
  StartupEnvironment environment_;
  platform::StringTable strings_{resources::StringTableEntries()};
  testing_support::ScriptedWindowing ui_;
  platform::VirtualClock clock_;
  platform::ScriptedCommDriver driver_{clock_};
  // Declared last and so destroyed first, while the services it was given still exist. For the
  // same reason driver_ stands below the clock it is built with.
  std::optional<AppContext> app_;
};

TEST_F(StartupTest, FirstStartWritesExactlyTheDefaultsAndASecondChangesNothing) {
  ASSERT_TRUE(Start());
  EXPECT_TRUE(ui_.shown.empty());
  EXPECT_EQ(Profile(), kFreshProfile);
  // Equal bytes alone would not show a needless rewrite; the unchanged time shows that the second
  // start wrote nothing.
  auto written = fs::last_write_time(ProfilePath());
  ASSERT_TRUE(Start());
  EXPECT_EQ(Profile(), kFreshProfile);
  EXPECT_EQ(fs::last_write_time(ProfilePath()), written);

  const Settings& settings = app_->settings;
  EXPECT_EQ(settings.profile_path, ProfilePath());
  // The path of the executable without its last name.
  EXPECT_EQ(settings.program_directory, root_.File("bin/"));
  EXPECT_TRUE(settings.use_compression);
  EXPECT_EQ(settings.compression_path, "/tmp/");
  EXPECT_TRUE(settings.show_all_files);
  EXPECT_EQ(settings.postscript_extension, "CPS");
  EXPECT_EQ(settings.minimum_phone_digits, 10);
  EXPECT_FALSE(settings.save_log_enabled);
  EXPECT_EQ(settings.current_directory, root_.File("work/"));
  // Taken from the fields of the R line, 1200/T/COM1:/STANDARD.
  EXPECT_EQ(app_->comm.LineSpeed, 1200);
  EXPECT_EQ(app_->comm.PortName, "COM1:");
}

TEST_F(StartupTest, EmptyValuesGetTheirDefaultAndOtherLinesStay) {
  // The section name differs in case from the one the program writes and must still be found. R is
  // there but empty, which counts as missing; SD has a value and keeps it.
  WriteProfile(
      "; kept\n"
      "[ToZUK-Windows 1.10]\n"
      "MinimumPhoneDigits=7\n"
      "\n"
      "[zukora toZUK-windows]\n"
      "R=\n"
      "SD=Syracuse\n"
      "MinimumPhoneDigits=3\n"
      "SaveLog=0\n"
      "Extension=0/eps\n");
  ASSERT_TRUE(Start());
  const std::string profile = Profile();
  // Searching backwards from position 0 matches only at the very beginning. The comment, the other
  // section and the blank line must stay in place, with the default for R filled into its old
  // line.
  EXPECT_EQ(profile.rfind("; kept\n[ToZUK-Windows 1.10]\nMinimumPhoneDigits=7\n\n"
                          "[zukora toZUK-windows]\nR=1200/T/COM1:/STANDARD\nSD=Syracuse\n",
                          0),
            0u)
      << profile;
  const Settings& settings = app_->settings;
  EXPECT_EQ(settings.minimum_phone_digits, 7);  // only its own section counts
  EXPECT_TRUE(settings.save_log_enabled);       // any value, even 0
  EXPECT_EQ(settings.destination_name, "Syracuse");
  EXPECT_FALSE(settings.show_all_files);
  EXPECT_EQ(settings.postscript_extension, "eps");
}

TEST_F(StartupTest, MinimumPhoneDigitsInTheMainSectionHasNoEffect) {
  WriteProfile("[Zukora ToZUK-Windows]\nMinimumPhoneDigits=3\n");
  ASSERT_TRUE(Start());
  // The 3 stands in a section where this key is not looked for, so the default of 10 holds.
  EXPECT_EQ(app_->settings.minimum_phone_digits, 10);
}

TEST_F(StartupTest, AProfileThatCannotBeCreatedIsReportedAndStartUpGoesOn) {
  // A plain file with the directory's name makes every attempt to create the profile fail. One box
  // tells it, and the settings still get their defaults in memory.
  root_.Write("config", "a file where the directory should be");
  ASSERT_TRUE(Start());
  ASSERT_EQ(ui_.shown.size(), 1u);
  EXPECT_EQ(ui_.shown[0].text, "Cannot create file " + ProfilePath());
  EXPECT_EQ(app_->settings.standard_text, "1200/T/COM1:/STANDARD");
  EXPECT_EQ(app_->settings.id_chars, "AAA");
}

TEST_F(StartupTest, LeftoversOfKilledWritesAreRemoved) {
  WriteProfile("[Zukora ToZUK-Windows]\nIDChars=XYZ\n");
  for (const char* name : {".tozuk-a1B2c3", ".tozuk-d4E5f6", ".tozuk-other.txt"})
    root_.Write(std::string("config/tozuk/") + name, "[Zukora ToZUK-Windows]\n");
  // Both name and age must fit before a leftover is removed: the first file is old and has the
  // right form, the second has the form but is fresh, the third is old with another form.
  auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
  fs::last_write_time(root_.File("config/tozuk/.tozuk-a1B2c3"), old);
  fs::last_write_time(root_.File("config/tozuk/.tozuk-other.txt"), old);
  ASSERT_TRUE(Start());
  EXPECT_FALSE(fs::exists(root_.File("config/tozuk/.tozuk-a1B2c3")));
  EXPECT_TRUE(fs::exists(root_.File("config/tozuk/.tozuk-d4E5f6")));     // a copy writing now
  EXPECT_TRUE(fs::exists(root_.File("config/tozuk/.tozuk-other.txt")));  // not one of ours
  EXPECT_EQ(app_->settings.id_chars, "XYZ");
}

TEST_F(StartupTest, AProfileThatIsNoFileIsReportedAndTheDefaultsServe) {
  fs::create_directories(root_.File("config/tozuk"));
  ::mkfifo(ProfilePath().c_str(), 0600);  // it would block every read
  ASSERT_TRUE(Start());
  ASSERT_EQ(ui_.shown.size(), 1u);
  EXPECT_EQ(ui_.shown[0].text_id, 1807u);
  EXPECT_NE(ui_.shown[0].text.find(ProfilePath()), std::string::npos);
  EXPECT_EQ(app_->settings.id_chars, "AAA");
  // Empties the record, so that the refused write below would be seen if it were told again.
  ui_.shown.clear();
  app_->settings.profile(strings_).WriteSetting("S", "K", "v");  // refused, not told again
  EXPECT_TRUE(ui_.shown.empty());
}

TEST_F(StartupTest, AFailedWriteIsToldOnceAndKeepsWhatIsStored) {
  WriteProfile("[Zukora ToZUK-Windows]\nIDChars=XYZ\n");
  ASSERT_TRUE(Start());
  std::string stored = Profile();
  // The directory takes no new file: every replacement fails.
  fs::permissions(root_.File("config/tozuk"), fs::perms::owner_read | fs::perms::owner_exec);
  // The superuser is not bound by permission bits, so the writes would succeed there and the test
  // would show nothing.
  testing_support::AsUnprivilegedUser(root_.path(), [&] {
    ui_.shown.clear();
    shell::Profile profile = app_->settings.profile(strings_);
    // Two writes fail through the same profile, yet only one box may appear. It names the file and
    // gives the system's reason.
    EXPECT_FALSE(profile.WriteSetting("Zukora ToZUK-Windows", "ShipTo", "Jane Doe"));
    EXPECT_FALSE(profile.WriteSetting("Zukora ToZUK-Windows", "Courier", "FedEx"));
    // A failed ASSERT leaves only this lambda, so the permissions are still restored below.
    ASSERT_EQ(ui_.shown.size(), 1u);
    EXPECT_EQ(ui_.shown[0].text_id, 1806u);
    EXPECT_NE(ui_.shown[0].text.find(ProfilePath()), std::string::npos);
    EXPECT_NE(ui_.shown[0].text.find("Permission denied"), std::string::npos);
  });
  // Write access must come back before the temporary directory can be removed.
  fs::permissions(root_.File("config/tozuk"), fs::perms::owner_all);
  EXPECT_EQ(Profile(), stored);
}

TEST_F(StartupTest, AnUnreadableProfileIsReportedAndLeftAlone) {
  WriteProfile("[Zukora ToZUK-Windows]\nIDChars=XYZ\n");
  // The file may be written but not read. Taking it for an empty one would put defaults over the
  // user's settings, so the bytes are compared at the end.
  fs::permissions(ProfilePath(), fs::perms::owner_write);
  testing_support::AsUnprivilegedUser(root_.path(), [&] {
    ASSERT_TRUE(Start());
    ASSERT_EQ(ui_.shown.size(), 1u);
    EXPECT_EQ(ui_.shown[0].text, "Cannot create file " + ProfilePath());
    EXPECT_EQ(app_->settings.id_chars, "AAA");
  });
  fs::permissions(ProfilePath(), fs::perms::owner_all);
  EXPECT_EQ(Profile(), "[Zukora ToZUK-Windows]\nIDChars=XYZ\n");
}

TEST_F(StartupTest, AMissingDefaultTextEndsTheStartUp) {
  std::vector<platform::StringEntry> entries;
  // Copies the table without a single entry, the default for the Extension line.
  for (const auto& entry : resources::StringTableEntries())
    if (entry.id != resources::kTextDefaultExtension) entries.push_back(entry);
  platform::StringTable without_extension(entries);
  EXPECT_FALSE(Start({}, &without_extension));
  ASSERT_EQ(ui_.shown.size(), 1u);
  EXPECT_EQ(ui_.shown[0].text, "Unable to load resources");
  // The keys before the missing one were written, those behind it were not.
  EXPECT_NE(Profile().find("Compression="), std::string::npos);
  // The defaults are written one key after another in the order of kFreshProfile. Compression
  // stands before Extension and is already stored; IDChars stands behind it and is never reached.
  EXPECT_EQ(Profile().find("IDChars="), std::string::npos);
}

TEST_F(StartupTest, HostCredentialsComeFromTheInstallation) {
  ASSERT_TRUE(Start());
  // Without any host.ini there is a built-in user name, but no password at all.
  EXPECT_EQ(app_->settings.host.user_name, "ZUK^M");
  EXPECT_EQ(app_->settings.host.password, std::nullopt);

  fs::create_directories(root_.File("etc"));
  root_.Write("etc/host.ini", "[Host]\nUserName=SYS^M\nPassword=SYSTEM^M\n");
  fs::create_directories(root_.File("config/tozuk"));
  // The user's file is laid over the system's key by key: it names only a password, so the user
  // name still comes from etc. Section and key are found in either case.
  root_.Write("config/tozuk/host.ini", "[host]\npassword=MINE^M\n");
  // Access for the owner alone; otherwise the warning checked further down could appear here
  // already.
  for (const char* file : {"etc/host.ini", "config/tozuk/host.ini"})
    fs::permissions(root_.File(file), fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(Start());
  EXPECT_EQ(app_->settings.host.user_name, "SYS^M");
  EXPECT_EQ(app_->settings.host.password, "MINE^M");
  // The password is used from memory and must not be copied into the profile.
  EXPECT_EQ(Profile().find("MINE"), std::string::npos);
  EXPECT_TRUE(ui_.shown.empty());

  // A file that others can read is named, with what to do, once per file.
  fs::permissions(root_.File("etc/host.ini"), fs::perms::group_read, fs::perm_options::add);
  ASSERT_TRUE(Start());
  ASSERT_EQ(ui_.shown.size(), 1u);
  EXPECT_EQ(ui_.shown[0].text_id, 1805u);
  EXPECT_NE(ui_.shown[0].text.find(root_.File("etc/host.ini")), std::string::npos);
  EXPECT_NE(ui_.shown[0].text.find("chmod 600"), std::string::npos);
}

TEST_F(StartupTest, TheFirstArgumentChoosesTheListedDirectory) {
  fs::create_directories(root_.File("my slides/Präsentationen"));
  root_.Write("my slides/Präsentationen/Q1 review.cps", "%!PS");
  struct Case {
    std::string argument;
    std::string listed;
  };
  // A directory is listed itself, a file gives the directory it lies in, and a relative path
  // counts from the working directory: "../my slides" from work/ is the one beside it. What does
  // not exist, climbs above the root or is empty falls back to the working directory.
  for (const Case& c :
       {Case{root_.File("my slides/Präsentationen"), root_.File("my slides/Präsentationen/")},
        Case{root_.File("my slides/Präsentationen/Q1 review.cps"),
             root_.File("my slides/Präsentationen/")},
        Case{"../my slides", root_.File("my slides/")},
        Case{root_.File("nowhere/at all/x.cps"), root_.File("work/")},
        Case{"/..", root_.File("work/")}, Case{"", root_.File("work/")}}) {
    // The further argument must have no influence.
    ASSERT_TRUE(Start({c.argument, "second argument"}));
    EXPECT_EQ(app_->settings.current_directory, c.listed) << c.argument;
  }
}

// A file named at the start is the one selected in its directory's list.
TEST_F(StartupTest, TheFileOfTheArgumentIsSelected) {
  fs::create_directories(root_.File("talks"));
  for (const char* name : {"a.cps", "b.cps", "c.cps"})
    root_.Write(std::string("talks/") + name, "%!PS");
  ASSERT_TRUE(Start({root_.File("talks/b.cps")}));
  // The context hands out the general window type; the cast reaches the list functions of the
  // headless one that the scripted interface creates.
  auto& dialog = static_cast<platform::HeadlessWindow&>(*app_->MainDialog());
  std::vector<std::string> rows = dialog.ListRows(90);
  std::vector<int> selected = dialog.SelectedRows(90);
  ASSERT_EQ(selected.size(), 1u);
  // A row begins with the file name and a tab, so six characters hold "b.cps" and its end.
  EXPECT_EQ(rows[static_cast<size_t>(selected[0])].substr(0, 6), "b.cps\t");
  // A directory names no file, and the first row is selected instead.
  ASSERT_TRUE(Start({root_.File("talks")}));
  EXPECT_EQ(static_cast<platform::HeadlessWindow&>(*app_->MainDialog()).SelectedRows(90),
            std::vector<int>{0});
}

// A second copy started while a first one runs.
class SecondCopyTest : public StartupTest {
 protected:
  // The second copy, given the block as the first copy serves it now.
  bool StartSecond(std::optional<std::string> block = std::nullopt) {
    StartupEnvironment environment = environment_;
    // Without a block of its own the call encodes app_ at this moment, so changes made since the
    // first start are included. The work is done on a copy of the environment, which leaves the
    // first copy's without a block.
    environment.first_copy_block = block ? *block : EncodeSettingsBlock(*app_);
    // Shares the interface with the first copy and, unlike Start, does not clear the recorded
    // boxes.
    second_.emplace(AppServices{strings_, ui_, clock_, driver_});
    return RunStartup(*second_, environment, {root_.File("work")});
  }
  std::optional<AppContext> second_;
};

TEST_F(SecondCopyTest, TakesTheFirstCopysSettingsAsTheyAreInMemory) {
  WriteProfile(std::string(kFreshProfile) +
               "SaveLog=1\nShipTo=Jane Doe//Zukora/1 Main St.//Syracuse/NY/13088/315\n");
  ASSERT_TRUE(Start());
  app_->settings.id_chars = "QRS";  // Configuration Setup, not yet written
  app_->settings.standard_text = "2400/T/COM2:/STANDARD";
  // The line settings are derived from standard_text, so they must be worked out again after it
  // changes, or the block would carry the old speed.
  app_->comm = comms::ApplyCommSettings(app_->settings, strings_);
  // What the profile says no longer counts, except the keys it reads itself.
  WriteProfile(std::string(kFreshProfile) +
               "ShipTo=John Roe//Zukora/2 Main St.//Syracuse/NY/13088/315\n");
  ASSERT_TRUE(StartSecond());
  const Settings& settings = second_->settings;
  EXPECT_EQ(settings.id_chars, "QRS");
  EXPECT_EQ(settings.standard_text, "2400/T/COM2:/STANDARD");
  EXPECT_EQ(second_->comm.LineSpeed, app_->comm.LineSpeed);
  EXPECT_EQ(settings.profile_path, ProfilePath());
  EXPECT_EQ(settings.compression_path, app_->settings.compression_path);
  EXPECT_TRUE(app_->settings.save_log_enabled);
  // The second copy reads this key from the profile, where the rewrite above has left it out,
  // while the first still has it in memory. The delivery address comes from the new profile in the
  // same way.
  EXPECT_FALSE(settings.save_log_enabled);
  EXPECT_EQ(second_->customer.billing.Contact, "John Roe");
}

TEST_F(SecondCopyTest, AChangeOfTheFirstCopyIsNoLongerLostWhenBothClose) {
  ASSERT_TRUE(Start());
  app_->settings.id_chars = "QRS";
  ASSERT_TRUE(StartSecond());
  // Both copies write their order names on closing, and the last one wins. Had the second started
  // from the profile, it would put AAA back over QRS.
  SaveSequence(*app_);     // the first closes
  SaveSequence(*second_);  // then the second
  EXPECT_NE(Profile().find("IDChars=QRS\n"), std::string::npos) << Profile();
}

TEST_F(SecondCopyTest, AMeetingPlaceThatCannotBeUsedIsToldOnStandardError) {
  StartupEnvironment environment = environment_;
  environment.runtime_directory = root_.File("meeting");
  // A plain file stands where a directory is needed, so no meeting place can be set up and the
  // result is null.
  root_.Write("meeting", "not a directory of the user's");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(JoinRunningCopies(environment), nullptr);
  std::string told = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(told.find("cannot share their settings: " + root_.File("meeting")), std::string::npos)
      << told;
}

TEST_F(SecondCopyTest, FewerBytesThanTheBlockHoldsEndTheStart) {
  ASSERT_TRUE(Start());
  std::string block = EncodeSettingsBlock(*app_);
  // Cuts at the start, early, in the middle and one byte before the end. Size 0 passes an empty
  // block, which is not the same as passing none: StartSecond would then encode a full one.
  for (size_t size : {size_t{0}, size_t{10}, block.size() / 2, block.size() - 1}) {
    ui_.shown.clear();
    EXPECT_FALSE(StartSecond(block.substr(0, size))) << size;
    ASSERT_EQ(ui_.shown.size(), 1u) << size;
    EXPECT_EQ(ui_.shown[0].text, "Unable to get instance data");
  }
  // The whole block works, so the failures above come from the missing bytes alone.
  EXPECT_TRUE(StartSecond(block));
}

}  // namespace
}  // namespace shell
