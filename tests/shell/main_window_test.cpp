#include "shell/app/main_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "resources/dialogs.h"
#include "tests/support/app_fixture.h"

namespace shell {
namespace {

using platform::Message;
using platform::MessageKind;

class MainWindowTest : public testing_support::AppFixture {};

// The desktop's menu entry and the program's file type are written when the
// user asks, from the File menu, for this copy of the program; a start
// writes none.
TEST_F(MainWindowTest, TheDesktopsFilesAreWrittenOnlyWhenAskedFor) {
  environment_.desktop.data_home = root_.File("data/");
  environment_.desktop.config_home = root_.File("config/");
  Start();
  EXPECT_FALSE(std::filesystem::exists(root_.File("data")));
  Menu(resources::kCommandAddToDesktop);
  std::string entry = root_.Read("data/applications/tozuk.desktop");
  EXPECT_NE(entry.find("Exec=" + root_.File("bin/tozuk") + " %f"), std::string::npos) << entry;
  EXPECT_NE(entry.find("MimeType=application/x-zukora-presentation;application/pdf;"),
            std::string::npos);
  ASSERT_FALSE(ui_.shown.empty());
  EXPECT_NE(ui_.shown.back().text.find("desktop's menu"), std::string::npos);
}

// Nothing is selected by the test before the first checks, so Start itself must have selected a
// row. Button 91 and menu item 102 depend on the selection; 92 to 94 do not.
TEST_F(MainWindowTest, CommandStatesFollowTheSelection) {
  AddFile("a.cps", 1);
  AddFile("b.cps", 1);
  Start();
  auto& dialog = MainDialog();
  EXPECT_TRUE(dialog.IsEnabled(91));
  EXPECT_TRUE(MainWindow().IsMenuItemEnabled(102));

  dialog.SelectRows(90, {});
  for (int id : {92, 93, 94}) EXPECT_TRUE(dialog.IsEnabled(id)) << id;
  EXPECT_FALSE(dialog.IsEnabled(91));
  EXPECT_FALSE(MainWindow().IsMenuItemEnabled(102));
  EXPECT_EQ(dialog.DefaultButton(), 94);

  dialog.SelectRows(90, {1});
  EXPECT_TRUE(dialog.IsEnabled(91));
  EXPECT_TRUE(MainWindow().IsMenuItemEnabled(102));
}

// A refill changes the selection without any click of the user, so the states have to be worked
// out again after it, too.
TEST_F(MainWindowTest, ARefillThatLeavesNothingSelectedDisablesTheFileCommands) {
  struct Case {
    const char* name;
    // Runs only after Start in the loop below; the lambdas hold the fixture and look at app_ when
    // called, not when the table is built.
    std::function<void()> empty_the_list;
  };
  const Case cases[] = {
      {"a file type without files",
       [this] {
         app_->settings.show_all_files = false;
         // Both files end in .cps, so with show_all_files off this extension matches neither.
         app_->settings.postscript_extension = "EPS";
         app_->files.RefreshFileList(true, true);
       }},
      {"every file deleted",
       [this] {
         MainDialog().SelectRows(90, {0, 1});
         // The answer is queued first, because the question is asked and answered inside
         // Menu(102).
         ui_.answers.push_back(platform::kIdOk);
         Menu(102);
       }},
  };
  for (const Case& c : cases) {
    AddFile("a.cps", 1);
    AddFile("b.cps", 1);
    Start();
    // Without a selected row to begin with, the checks after the refill would prove nothing.
    ASSERT_TRUE(MainDialog().IsEnabled(91));
    c.empty_the_list();
    EXPECT_TRUE(Rows().empty()) << c.name;
    EXPECT_FALSE(MainDialog().IsEnabled(91)) << c.name;
    EXPECT_FALSE(MainWindow().IsMenuItemEnabled(102)) << c.name;
    // Drops the question that the second case asked, so that only a box of the next command
    // counts.
    ui_.shown.clear();
    Menu(102);  // nothing to delete: no question
    EXPECT_TRUE(ui_.shown.empty()) << c.name;
  }
}

TEST_F(MainWindowTest, SendIsTheDefaultAgainAfterADialogButton) {
  AddFile("a.cps", 1);
  Start();
  auto& dialog = MainDialog();
  for (int button : {91, 92, 93}) {
    // The test puts the default style on the pressed button itself; Press must then take it off
    // again and give it back to 94. Style and DefaultButton are checked apart, as one could be
    // right without the other.
    dialog.SetButtonDefaultStyle(button, true);
    dialog.Press(button);
    EXPECT_EQ(dialog.FocusedControl(), 94) << button;
    EXPECT_FALSE(dialog.HasButtonDefaultStyle(button));
    EXPECT_TRUE(dialog.HasButtonDefaultStyle(94));
    EXPECT_EQ(dialog.DefaultButton(), 94);
  }
}

TEST_F(MainWindowTest, DisablingTheFocusedButtonMovesTheFocusToTheList) {
  AddFile("a.cps", 1);
  Start();
  auto& dialog = MainDialog();
  dialog.SetFocus(91);
  // An empty selection disables 91 while it holds the focus; a disabled control would leave the
  // keyboard without a target.
  dialog.SelectRows(90, {});
  EXPECT_EQ(dialog.FocusedControl(), 90);
}

// A larger window gives its room to the file list; the notice and the
// buttons keep their places at the bottom, Send at the right; the designed
// size stays the least.
TEST_F(MainWindowTest, TheListTakesTheRoomOfALargerWindowAndNoSmaller) {
  Start();
  auto& window = MainWindow();
  auto& dialog = MainDialog();
  // The sizes right after Start are the designed ones; the checks below are differences from them.
  int width = dialog.Bounds().Width(), height = dialog.Bounds().Height();
  EXPECT_EQ(window.ClientSize().width, width);
  platform::Rect list = dialog.ControlBounds(90), mix = dialog.ControlBounds(91),
                 send = dialog.ControlBounds(94);
  // With 200 more in width and 100 in height, the list grows by both, 91 only moves down by 100,
  // and 94 also moves right by 200.
  window.Send(
      Message{MessageKind::kSize, 0, 0, width + 200, height + 100, platform::kSizeMaximized});
  EXPECT_EQ(dialog.Bounds().left, 0);
  EXPECT_EQ(dialog.Bounds().Width(), width + 200);
  EXPECT_EQ(dialog.ControlBounds(90).Width(), list.Width() + 200);
  EXPECT_EQ(dialog.ControlBounds(90).Height(), list.Height() + 100);
  EXPECT_EQ(dialog.ControlBounds(91).left, mix.left);
  EXPECT_EQ(dialog.ControlBounds(91).top, mix.top + 100);
  EXPECT_EQ(dialog.ControlBounds(94).left, send.left + 200);
  // 50 below the designed size in both directions: the layout stops at the designed width instead
  // of shrinking.
  window.Send(Message{MessageKind::kSize, 0, 0, width - 50, height - 50, 0});
  EXPECT_EQ(dialog.Bounds().Width(), width);
  EXPECT_EQ(dialog.ControlBounds(90).Width(), list.Width());
  // The reply packs both least sizes into one number, the width above the low 16 bits and the
  // height in them.
  intptr_t minimum = window.Send(Message{MessageKind::kGetMinMaxInfo});
  EXPECT_EQ(minimum >> 16, width);
  EXPECT_EQ(minimum & 0xffff, height);
}

// The window opens where and as large as it was closed, kept on the screen.
TEST_F(MainWindowTest, TheWindowKeepsItsPlaceAndSizeAcrossStarts) {
  Start();
  int width = MainDialog().Bounds().Width();
  MainWindow().ResizeClient(width + 300, 700);
  MainWindow().Move(40, 30);
  Menu(106);
  // The order in the profile is left, top, width, height.
  EXPECT_NE(root_.Read("config/tozuk/TOZUK.INI")
                .find("MainWindow=40,30," + std::to_string(width + 300) + ",700"),
            std::string::npos);
  Start();
  EXPECT_EQ(MainWindow().ClientSize().width, width + 300);
  EXPECT_EQ(MainWindow().ClientSize().height, 700);
  EXPECT_EQ(MainWindow().Bounds().left, 40);
  EXPECT_EQ(MainDialog().Bounds().Width(), width + 300);
}

// Kept at scale 1 and reopened on a screen that is now smaller (scaled
// twice, a panel at its top): the window, its frame and its title bar lie
// within the screen's available part, however large it was or its dialog is.
TEST_F(MainWindowTest, TheWindowReopensWithinASmallerScreen) {
  Start();
  MainWindow().ResizeClient(1500, 950);
  MainWindow().Move(50, 40);
  Menu(106);
  const platform::Rect area{0, 24, 800, 524};
  ui_.SetAvailableArea(area);
  Start();
  platform::Rect bounds = MainWindow().Bounds();
  EXPECT_GE(bounds.left, area.left);
  EXPECT_GE(bounds.top, area.top);
  EXPECT_LE(bounds.right, area.right);
  EXPECT_LE(bounds.bottom + 32, area.bottom);  // room for the title bar
  EXPECT_GT(MainWindow().ClientSize().height, 300);
}

// A file that comes or goes while the window lists its directory shows up
// or goes; the marks and the selection stay on the files that stay.
TEST_F(MainWindowTest, TheListFollowsFilesThatComeAndGo) {
  AddFile("a.cps", 1, 1991, 3, 5);
  AddFile("b.cps", 1, 1991, 3, 6);
  Start();
  EXPECT_EQ(ui_.watched.first, MainWindow().handle());
  EXPECT_EQ(ui_.watched.second, Slides());
  orderdata::ProductMix mix;
  mix.counts[0] = 1;
  ASSERT_TRUE(app_->files.SetMix("a.cps", mix));
  MainDialog().SelectRows(90, {1});
  auto changed = [this] {
    MainWindow().Send(platform::Message{platform::MessageKind::kDirectoryChanged});
  };
  AddFile("c.cps", 1, 1991, 3, 7);
  changed();
  ASSERT_EQ(Rows().size(), 3u);
  EXPECT_TRUE(app_->files.HasMix(0));
  EXPECT_EQ(MainDialog().SelectedRows(90), std::vector<int>{1});
  std::filesystem::remove(Slides() + "a.cps");
  changed();
  ASSERT_EQ(Rows().size(), 2u);
  EXPECT_EQ(app_->files.entries()[0].name, "b.cps");
  EXPECT_EQ(MainDialog().SelectedRows(90), std::vector<int>{0});
}

// A job printed to the bureau's queue arrives in the print directory while
// the window lists it: shown at once, selected, and told.
TEST_F(MainWindowTest, APrintedJobIsListedSelectedAndTold) {
  AddFile("a.cps", 1, 1991, 3, 5);
  std::filesystem::create_directories(root_.File("config/tozuk"));
  root_.Write("config/tozuk/TOZUK.INI",
              "[Zukora ToZUK-Windows]\nPrintDirectory=" + Slides() + "\n");
  Start();
  AddFile("Quarterly review.cps", 1, 1991, 3, 6);
  MainWindow().Send(platform::Message{platform::MessageKind::kDirectoryChanged});
  EXPECT_EQ(MainDialog().SelectedRows(90), std::vector<int>{1});
  ASSERT_EQ(ui_.notifications.size(), 1u);
  EXPECT_EQ(ui_.notifications[0].first, "Quarterly review is ready to send");
}

// Started without a directory while printed jobs wait (none sent since):
// the print directory is listed; without them, the working directory.
TEST_F(MainWindowTest, AStartWithoutADirectoryListsWaitingPrintedJobs) {
  testing_support::ScopedEnvironment home("HOME", root_.File(""));
  for (bool waiting : {false, true}) {
    SCOPED_TRACE(waiting ? "a job waits" : "none waits");
    std::filesystem::create_directories(root_.File("Zukora"));
    if (waiting) root_.Write("Zukora/Quarterly review.cps", "%!PS\n");
    app_.emplace(shell::AppServices{strings_, ui_, clock_, driver_});
    ASSERT_TRUE(shell::RunStartup(*app_, environment_, {}));
    EXPECT_EQ(app_->settings.current_directory, waiting ? root_.File("Zukora/") : Slides());
    Menu(106);  // closed, for the next start
  }
}

// Files dropped from a file manager: their directory is listed and they are
// selected; files of two directories, or of a type the list does not show,
// are told and change nothing.
TEST_F(MainWindowTest, DroppedFilesAreListedAndSelected) {
  AddFile("a.cps", 1);
  for (const char* directory : {"other", "third"})
    std::filesystem::create_directories(root_.File(directory));
  for (const char* name : {"other/x.cps", "other/y.cps", "other/notes.txt", "third/z.cps"})
    root_.Write(name, "x");
  Start();
  // The list shows presentation files alone.
  app_->settings.show_documents = app_->settings.show_all_files = false;
  auto drop = [this](std::vector<std::string> paths) {
    ui_.shown.clear();
    platform::Message message{platform::MessageKind::kDropFiles};
    message.paths = &paths;
    MainWindow().Send(message);
  };
  drop({root_.File("other/x.cps"), root_.File("other/y.cps")});
  EXPECT_EQ(app_->settings.current_directory, root_.File("other/"));
  EXPECT_EQ(Rows().size(), 2u);
  EXPECT_EQ(MainDialog().SelectedRows(90), (std::vector<int>{0, 1}));
  EXPECT_TRUE(Shown().empty());
  drop({root_.File("other/x.cps"), root_.File("third/z.cps")});
  EXPECT_EQ(Shown(), std::vector<unsigned>{1839});
  EXPECT_EQ(app_->settings.current_directory, root_.File("other/"));
  drop({root_.File("other/notes.txt")});
  EXPECT_EQ(Shown(), std::vector<unsigned>{1840});
}

TEST_F(MainWindowTest, ClosingWritesTheOrderNamesAndQuits) {
  Start();
  app_->settings.id_chars = "XYZ";
  app_->settings.seq_chars = "BC";
  Menu(106);
  // The names were changed in memory only; closing has to store them, so the profile is read after
  // Menu(106).
  std::string profile = root_.Read("config/tozuk/TOZUK.INI");
  EXPECT_NE(profile.find("IDChars=XYZ\n"), std::string::npos);
  EXPECT_NE(profile.find("SEQChars=BC\n"), std::string::npos);
  EXPECT_EQ(ui_.main_window(), nullptr);
  EXPECT_EQ(app_->MainDialog(), nullptr);
}

TEST_F(MainWindowTest, TheSessionMayNotEndDuringATransmission) {
  Start();
  // The reply 1 lets the session end, 0 refuses. A status window handle other than 0 is what
  // counts as a running transmission.
  EXPECT_EQ(MainWindow().Send(Message{MessageKind::kQueryEndSession}), 1);
  platform::HeadlessWindow status(99, 0, nullptr, nullptr);
  app_->desktop.status_window = status.handle();
  EXPECT_EQ(MainWindow().Send(Message{MessageKind::kQueryEndSession}), 0);
  // The status window dies with the test body, but app_ belongs to the fixture, so its handle is
  // taken back first.
  app_->desktop.status_window = 0;
}

TEST_F(MainWindowTest, FocusGoesToTheDefaultButtonOrTheList) {
  AddFile("a.cps", 1);
  Start();
  MainWindow().Send(Message{MessageKind::kSetFocus});
  EXPECT_EQ(MainDialog().FocusedControl(), 94);
  // With 94 disabled there is no default button: the focus falls to the list and the query below
  // answers 0. Once enabled, the reply carries a marker in the high word and the button's number
  // in the low one.
  MainDialog().Enable(94, false);
  MainWindow().Send(Message{MessageKind::kSetFocus});
  EXPECT_EQ(MainDialog().FocusedControl(), 90);
  EXPECT_EQ(MainWindow().Send(Message{MessageKind::kDefaultIdQuery}), 0);
  MainDialog().Enable(94, true);
  EXPECT_EQ(MainWindow().Send(Message{MessageKind::kDefaultIdQuery}), (0x534B << 16) | 94);
}

TEST_F(MainWindowTest, TheAboutBoxClosesWithOkCancelAClickOrTheKeys) {
  Start();
  const std::function<void(platform::HeadlessWindow&)> closings[] = {
      [](platform::HeadlessWindow& about) {
        about.Send(Message{MessageKind::kCommand, 1, 0});
      },
      [](platform::HeadlessWindow& about) {
        about.Send(Message{MessageKind::kCommand, 2, 0});
      },
      [](platform::HeadlessWindow& about) { about.PressKey(platform::kKeyReturn); },
      [](platform::HeadlessWindow& about) { about.PressKey(platform::kKeyEscape); },
  };
  for (const auto& close : closings) {
    // Set before Menu(107), since the dialog runs and ends inside that call. The result is 1 for
    // each way of closing, Escape and command 2 included.
    ui_.OnDialog("DLG_ABOUT", [&close](platform::HeadlessWindow& about) {
      close(about);
      EXPECT_TRUE(about.ended());
      EXPECT_EQ(about.result(), 1);
    });
    Menu(107);
  }
  // Shows that the dialog really ran four times; the checks inside the handler would otherwise be
  // skipped without a failure.
  EXPECT_EQ(ui_.dialogs_run.size(), 4u);
}

}  // namespace
}  // namespace shell
