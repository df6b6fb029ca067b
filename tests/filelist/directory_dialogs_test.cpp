/*
 * Drives the directory dialog and the file type dialog through scripted headless windows, and
 * checks what they leave in the settings, the INI file and the file list. A test queues a script
 * under a dialog's template name and then opens that dialog, by a direct call or by a menu command
 * of the main window. The script types, selects and presses by control number while the dialog is
 * open, and the checks after the call see the outcome. Files are added before the application
 * starts, so that its first list already holds them.
 */
#include "filelist/directory_dialogs.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "resources/control_ids.h"
#include "tests/support/app_fixture.h"

namespace filelist {
namespace {

using platform::HeadlessWindow;
using testing_support::ScriptedWindowing;

class SwitchDirectoryTest : public testing_support::AppFixture {
 protected:
  void SetUp() override {
    // Slides() ends in its separator, so names are appended to it directly.
    std::filesystem::create_directories(Slides() + "old");
    std::filesystem::create_directories(Slides() + "v1.2");
    AddFile("a.cps", 1);
    AddFile("old/b.cps", 1);
    Start();
  }
  // Runs the dialog with the script; returns the dialog's result.
  intptr_t Run(ScriptedWindowing::Script script) {
    // The script has to be queued before the call below opens the dialog. The result is 1 when a
    // directory was taken and 0 after a cancel.
    ui_.OnDialog("DLG_SWITCH", std::move(script));
    return RunSwitchDirectoryDialog(app_->file_context);
  }
  // Matches the whole row text. A missing row gives -1, so a result of 0 or more means that the
  // row is listed.
  static int RowOf(HeadlessWindow& dialog, const std::string& text) {
    auto rows = dialog.ListRows(203);
    auto it = std::find(rows.begin(), rows.end(), text);
    return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
  }
};

TEST_F(SwitchDirectoryTest, ListsDrivesDirectoriesAndFiles) {
  Run([&](HeadlessWindow& dialog) {
    EXPECT_EQ(dialog.GetText(202, 4096), Slides());
    // Drives and directories stand in brackets, while files are listed by their bare names.
    EXPECT_GE(RowOf(dialog, "[-/-]"), 0);
    EXPECT_GE(RowOf(dialog, "[..]"), 0);
    EXPECT_GE(RowOf(dialog, "[old]"), 0);
    EXPECT_GE(RowOf(dialog, "a.cps"), 0);
    EXPECT_EQ(dialog.FocusedControl(), 204);
    dialog.Press(2);
  });
  EXPECT_EQ(app_->settings.current_directory, Slides());
}

TEST_F(SwitchDirectoryTest, ATypedDirectoryWithoutItsSeparatorIsAccepted) {
  intptr_t result = Run([&](HeadlessWindow& dialog) {
    dialog.Type(202, Slides() + "old");
    EXPECT_TRUE(dialog.IsEnabled(200));
    dialog.Press(204);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(app_->settings.current_directory, Slides() + "old/");
  EXPECT_TRUE(ui_.shown.empty());
  // The main window's command rescans the list.
  ui_.OnDialog("DLG_SWITCH", [](HeadlessWindow& dialog) { dialog.Press(204); });
  Menu(101);
  // The directory old holds only b.cps, so a single row shows that the list has moved there. The
  // tab in the comparison ends the name column.
  ASSERT_EQ(Rows().size(), 1u);
  EXPECT_EQ(Rows()[0].substr(0, 6), "b.cps\t");
}

// Browse opens the desktop's chooser at the directory shown; a directory
// chosen there is taken as a typed one, a cancelled chooser changes nothing.
TEST_F(SwitchDirectoryTest, BrowseTakesTheDirectoryOfTheDesktopsChooser) {
  ui_.directory_chooser = [this](const std::string& start) {
    EXPECT_EQ(start, Slides());
    return std::optional<std::string>(Slides() + "old");
  };
  // The script presses nothing after Browse: a chosen directory ends the dialog with 1, without
  // OK.
  EXPECT_EQ(Run([](HeadlessWindow& dialog) { dialog.Press(205); }), 1);
  EXPECT_EQ(app_->settings.current_directory, Slides() + "old/");

  // Without a chooser Browse leaves the dialog open, so the script has to cancel it. The directory
  // is still the one taken in the first half.
  ui_.directory_chooser = nullptr;
  intptr_t result = Run([](HeadlessWindow& dialog) {
    dialog.Press(205);
    EXPECT_FALSE(dialog.ended());
    dialog.Press(2);
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(app_->settings.current_directory, Slides() + "old/");
}

TEST_F(SwitchDirectoryTest, TypedPathsThatAreRefused) {
  struct Case {
    std::string typed;
    unsigned text;
  };
  for (const Case& c :
       {Case{Slides() + "a.cps", 3265}, Case{"/*.*", 3265}, Case{Slides() + "old*", 3365},
        Case{Slides() + "missing", 3360}, Case{"/..", 3360}}) {
    // Messages pile up in shown, so it is emptied to leave only those of this case.
    ui_.shown.clear();
    intptr_t result = Run([&](HeadlessWindow& dialog) {
      dialog.Type(202, c.typed);
      dialog.Press(204);
      EXPECT_FALSE(dialog.ended()) << c.typed;
      // A refusal keeps the dialog open and puts the focus back on the path field, so each script
      // must still cancel.
      EXPECT_EQ(dialog.FocusedControl(), 202) << c.typed;
      dialog.Press(2);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Shown(), std::vector<unsigned>{c.text}) << c.typed;
  }
  // Relies on /.. being the last case. The message shows the path with the separator added.
  EXPECT_EQ(ui_.shown.back().text, "The specified directory /../ does not exist.");
  EXPECT_EQ(app_->settings.current_directory, Slides());
}

TEST_F(SwitchDirectoryTest, ADirectoryWithAPointInItsNameIsADirectory) {
  Run([&](HeadlessWindow& dialog) {
    dialog.Type(202, Slides() + "v1.2");
    dialog.Press(204);
  });
  // The point alone must not decide: a.cps typed the same way is refused because it is a file.
  EXPECT_EQ(app_->settings.current_directory, Slides() + "v1.2/");
}

TEST_F(SwitchDirectoryTest, AnUnwritableDirectoryIsRefusedLikeAMissingOne) {
  std::filesystem::permissions(
      Slides() + "old", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  // Root ignores the missing write permission, so the dialog has to run as an ordinary user.
  testing_support::AsUnprivilegedUser(root_.path(), [&] {
    Run([&](HeadlessWindow& dialog) {
      dialog.Type(202, Slides() + "old");
      dialog.Press(204);
      dialog.Press(2);
    });
    EXPECT_EQ(Shown(), std::vector<unsigned>{3360});
  });
}

TEST_F(SwitchDirectoryTest, TheParentRowAndOkGoOneLevelUp) {
  intptr_t result = Run([&](HeadlessWindow& dialog) {
    dialog.SelectRow(203, RowOf(dialog, "[..]"));
    // Selecting the row only appends ../ to the path shown. OK resolves it, so the setting below
    // holds the parent's own path.
    EXPECT_EQ(dialog.GetText(202, 4096), Slides() + "../");
    EXPECT_TRUE(dialog.IsEnabled(200));
    EXPECT_EQ(dialog.DefaultButton(), 200);
    dialog.Press(204);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(app_->settings.current_directory, root_.path());
}

TEST_F(SwitchDirectoryTest, ADriveRowAndOpenShowTheRoot) {
  Run([&](HeadlessWindow& dialog) {
    dialog.SelectRow(203, RowOf(dialog, "[-/-]"));
    dialog.Press(200);
    EXPECT_EQ(dialog.GetText(202, 4096), "/");
    // The root has no parent, so its list has no parent row.
    EXPECT_EQ(RowOf(dialog, "[..]"), -1);
    EXPECT_EQ(dialog.FocusedControl(), 204);
    dialog.Press(2);
  });
}

TEST_F(SwitchDirectoryTest, OpenOnADirectoryRowEntersIt) {
  Run([&](HeadlessWindow& dialog) {
    dialog.SelectRow(203, RowOf(dialog, "[old]"));
    dialog.Press(200);
    EXPECT_EQ(dialog.GetText(202, 4096), Slides() + "old/");
    EXPECT_GE(RowOf(dialog, "b.cps"), 0);
    dialog.SelectRow(203, RowOf(dialog, "b.cps"));  // a file row: information only
    // A file row turns Open off and makes OK the default button; a directory row does the reverse.
    EXPECT_FALSE(dialog.IsEnabled(200));
    EXPECT_EQ(dialog.DefaultButton(), 204);
    // A double click enters the directory at once, so the path is already resolved, unlike after a
    // single selection.
    dialog.DoubleClickRow(203, RowOf(dialog, "[..]"));
    EXPECT_EQ(dialog.GetText(202, 4096), Slides());
    dialog.Press(2);
  });
}

// Opens the dialog by the menu command, so the tests also cover the rescan and the saving that
// follow it. Each test calls Start itself, after adding its files.
class SwitchFileTypeTest : public testing_support::AppFixture {
 protected:
  void Run(ScriptedWindowing::Script script) {
    ui_.OnDialog("DLG_FILETYPE", std::move(script));
    Menu(100);
  }
};

TEST_F(SwitchFileTypeTest, ChoosesTheTypeAndKeepsTheSelection) {
  AddFile("a.cps", 1, 1991, 1, 1);
  AddFile("b.txt", 1, 1991, 1, 2);
  AddFile("c.cps", 1, 1991, 1, 3);
  AddFile("README", 1, 1991, 1, 4);
  Start();
  // Rows run by date, so these are b.txt and c.cps. The new type drops b.txt, and c.cps moves from
  // row 2 to row 1 with its selection.
  MainDialog().SelectRows(90, {1, 2});
  Run([](HeadlessWindow& dialog) {
    EXPECT_TRUE(dialog.IsChecked(931));
    EXPECT_FALSE(dialog.IsEnabled(932));
    EXPECT_EQ(dialog.GetText(932, 4), "CPS");
    dialog.Press(930);
    EXPECT_TRUE(dialog.IsEnabled(932));
    EXPECT_FALSE(dialog.IsChecked(931));
    dialog.Type(932, "cps");  // only the case changes: still a change
    dialog.Press(1);
  });
  // The number before the slash is the listing mode, and the extension is stored in the case
  // typed.
  EXPECT_NE(root_.Read("config/tozuk/TOZUK.INI").find("Extension=0/cps\n"), std::string::npos);
  ASSERT_EQ(Rows().size(), 2u);
  EXPECT_EQ(MainDialog().SelectedRows(90), std::vector<int>{1});  // c.cps stays selected

  Run([](HeadlessWindow& dialog) {
    dialog.Type(932, "");
    dialog.Press(1);
  });
  ASSERT_EQ(Rows().size(), 1u);
  EXPECT_EQ(Rows()[0].substr(0, 7), "README\t");
}

// PostScript and documents: the documents are listed beside PostScript,
// each row saying it goes as PostScript; the choice is stored as "2".
TEST_F(SwitchFileTypeTest, DocumentsAreListedBesidePostScriptAndSaySoInTheirRows) {
  AddFile("a.cps", 1, 1991, 1, 1);
  AddFile("b.pdf", 1, 1991, 1, 2);
  AddFile("c.pptx", 1, 1991, 1, 3);
  AddFile("d.txt", 1, 1991, 1, 4);
  Start();
  Run([](HeadlessWindow& dialog) {
    dialog.Press(resources::kDocumentsRadio);
    EXPECT_TRUE(dialog.IsEnabled(932));
    EXPECT_FALSE(dialog.IsChecked(931));
    dialog.Type(932, "CPS");
    dialog.Press(1);
  });
  EXPECT_NE(root_.Read("config/tozuk/TOZUK.INI").find("Extension=2/CPS\n"), std::string::npos);
  // Only d.txt is left out: it is neither of the type nor a document.
  ASSERT_EQ(Rows().size(), 3u);
  EXPECT_EQ(Rows()[0].substr(0, 6), "a.cps\t");
  EXPECT_EQ(Rows()[1].substr(0, 38), "b.pdf (to PostScript, time estimated)\t");
  // Reopening shows that the dialog starts from the stored choice.
  Run([](HeadlessWindow& dialog) {
    EXPECT_TRUE(dialog.IsChecked(resources::kDocumentsRadio));
    dialog.Press(1);
  });
}

TEST_F(SwitchFileTypeTest, CancelAndUnchangedOkWriteNothing) {
  Start();
  // Read after Start, so that anything written at startup does not count as a change.
  std::string before = root_.Read("config/tozuk/TOZUK.INI");
  Run([](HeadlessWindow& dialog) {
    dialog.Press(930);
    dialog.Press(2);
  });
  Run([](HeadlessWindow& dialog) { dialog.Press(1); });
  EXPECT_EQ(root_.Read("config/tozuk/TOZUK.INI"), before);
  // The setting in memory must also survive the cancelled switch, not just the file.
  EXPECT_TRUE(app_->settings.show_all_files);
}

}  // namespace
}  // namespace filelist
