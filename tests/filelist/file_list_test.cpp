#include "filelist/file_list.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "tests/support/app_fixture.h"

namespace filelist {
namespace {

using testing_support::AppFixture;

TEST(EstimateMinutesTest, Table) {
  struct Case {
    uint64_t size;
    uint32_t speed;
    uint32_t minutes;
  };
  for (const Case& c :
       {Case{100000, 2400, 12}, Case{0, 1200, 1}, Case{4500, 1200, 1}, Case{4575, 1200, 2},
        Case{9000, 2400, 1},
        // 200 MiB: size x 16 no longer fits 32 bits
        Case{200u << 20, 1200, 46604}, Case{5ull << 30, 19200, 74566}, Case{1000, 0, 1}}) {
    EXPECT_EQ(EstimateMinutes(c.size, c.speed), c.minutes) << c.size << " at " << c.speed;
  }
}

class FileListTest : public AppFixture {};

TEST_F(FileListTest, RowsAreSortedByDateThenNameWithTheirMinutes) {
  AddFile("b.cps", 100000, 1991, 3, 5);
  AddFile("a.cps", 0, 1991, 3, 5);
  AddFile("old.cps", 4500, 1990, 12, 31);
  AddFile("new.CPS", 9001, 1992, 1, 2);
  Start();
  EXPECT_EQ(Rows(), (std::vector<std::string>{
                        "old.cps\t \t 12/31/90\t\t    1 minute",
                        "a.cps\t \t 3/5/91\t\t    1 minute",
                        "b.cps\t \t 3/5/91\t\t   23 minutes",
                        "new.CPS\t \t 1/2/92\t\t    2 minutes",
                    }));
  EXPECT_EQ(MainDialog().TabStops(90), (std::vector<int>{82, 112, 152}));
  EXPECT_EQ(MainDialog().SelectedRows(90), std::vector<int>{0});
  EXPECT_TRUE(MainDialog().IsEnabled(90));
}

TEST_F(FileListTest, ALongNameIsWholeInItsRowAndInTheStatusLine) {
  const std::string long_name = "Quarterly Business Review 2026 final.cps";  // 40 characters
  // Too long for the row's 123 characters: cut by characters (an é is two
  // bytes) so that the date and the minutes stay.
  std::string accented_name;
  for (int i = 0; i < 100; ++i) accented_name += "\xc3\xa9";
  accented_name += ".cps";
  AddFile(long_name, 1, 1991, 3, 2);
  AddFile(accented_name, 1, 1991, 3, 3);
  Start();
  const std::string rest = "\t \t 3/3/91\t\t    1 minute";
  std::string cut;
  for (size_t i = 0; i < 123 - rest.size(); ++i) cut += "\xc3\xa9";
  EXPECT_EQ(Rows(), (std::vector<std::string>{
                        long_name + "\t \t 3/2/91\t\t    1 minute",
                        cut + rest,
                    }));
  MainDialog().SelectRows(90, {1});
  auto file = app_->files.FirstSelectedFile();
  ASSERT_TRUE(file);
  EXPECT_EQ(file->path, Slides() + accented_name);
  // The status line has the whole name, even one the row had to cut.
  EXPECT_EQ(MainWindow().status_text(), accented_name);
  MainDialog().SelectRows(90, {0, 1});
  EXPECT_EQ(MainWindow().status_text(), long_name + " (and 1 more selected)");
}

TEST_F(FileListTest, OnlyPlainVisibleFilesOfTheTypeAreListed) {
  AddFile("show.cps", 10);
  AddFile("SHOW2.Cps", 10);
  AddFile("notes.txt", 10);
  AddFile("noextension", 10);
  AddFile(".hidden.cps", 10);
  std::filesystem::create_directories(Slides() + "folder.cps");
  Start();
  EXPECT_EQ(Rows().size(), 4u);  // Extension 1/CPS: all files

  app_->settings.show_all_files = false;
  app_->files.RefreshFileList(true, true);
  EXPECT_EQ(Rows().size(), 2u);

  app_->settings.postscript_extension = "";
  app_->files.RefreshFileList(true, true);
  ASSERT_EQ(Rows().size(), 1u);
  EXPECT_EQ(Rows()[0].substr(0, 12), "noextension\t");
}

TEST_F(FileListTest, AnEmptyOrMissingDirectoryDisablesTheList) {
  Start();
  EXPECT_TRUE(Rows().empty());
  EXPECT_FALSE(MainDialog().IsEnabled(90));
  AddFile("a.cps", 1);
  app_->files.RefreshFileList(true, true);
  EXPECT_TRUE(MainDialog().IsEnabled(90));
}

TEST_F(FileListTest, AtMost150Files) {
  for (int files : {150, 151}) {
    SCOPED_TRACE(files);
    std::filesystem::remove_all(Slides());
    std::filesystem::create_directories(Slides());
    // Newest first in name order, so that the rows (by date) run the other way.
    for (int i = 0; i < files; ++i)
      AddFile("f" + std::to_string(1000 + i) + ".cps", 1, 1991, 1 + (files - i) / 28,
              1 + (files - i) % 28);
    Start();
    app_->files.RefreshFileList(true, true);
    EXPECT_EQ(Rows().size(), 150u);
    EXPECT_EQ(Shown(), files == 150 ? std::vector<unsigned>{} : std::vector<unsigned>{3366});
    // The first 150 names are kept, whatever their dates.
    std::set<std::string> listed;
    for (const filelist::FileEntry& entry : app_->files.entries()) listed.insert(entry.name);
    EXPECT_TRUE(listed.count("f1000.cps"));
    EXPECT_TRUE(listed.count("f1149.cps"));
    EXPECT_FALSE(listed.count("f1150.cps"));
  }
}

TEST_F(FileListTest, MixesMarkFilesAndTheMarkedIterationVisitsThemAll) {
  for (int i = 0; i < 20; ++i) AddFile("f" + std::to_string(10 + i) + ".cps", i == 3 ? 0 : 100);
  Start();
  MainDialog().SetVisibleRows(90, 5);
  MainDialog().ListSetTopIndex(90, 7);
  MainDialog().SelectRows(90, {3, 4, 12});
  ProductMix mix;
  mix.counts = {2, 0, 0, 0, 0, 0, 1};
  app_->files.ApplyMixToSelected(mix);
  EXPECT_EQ(MainDialog().ListTopIndex(90), 7);
  EXPECT_TRUE(MainDialog().SelectedRows(90).empty());
  EXPECT_EQ(Rows()[3].substr(0, 7), "f13.cps");
  EXPECT_EQ(Rows()[3][8], '*');
  EXPECT_EQ(Rows()[5][8], ' ');

  std::vector<std::string> visited;
  ProductMix seen;
  for (auto file = app_->files.FirstMarkedFile(&seen); file;
       file = app_->files.NextMarkedFile(&seen)) {
    visited.push_back(std::string(file->path.substr(Slides().size())) + ":" +
                      std::to_string(file->size));
    EXPECT_EQ(seen, mix);
  }
  EXPECT_EQ(visited, (std::vector<std::string>{"f13.cps:0", "f14.cps:100", "f22.cps:100"}));

  ProductMix preset;
  MainDialog().SelectRows(90, {4});
  app_->files.GetSelectedMix(preset);
  EXPECT_EQ(preset, mix);
  app_->files.ClearAllMixes();
  EXPECT_FALSE(app_->files.FirstMarkedFile());
}

TEST_F(FileListTest, SelectedNamesAreCutWithEllipsis) {
  for (int i = 0; i < 100; ++i) AddFile("file" + std::to_string(100 + i) + ".cps", 1);
  Start();
  std::vector<int> all(100);
  for (int i = 0; i < 100; ++i) all[static_cast<size_t>(i)] = i;
  MainDialog().SelectRows(90, all);
  std::string text = "keep:";
  app_->files.SelectedNamesText(text, 384);
  // Eleven-character names: each further one takes 13 places, and the list
  // stops once fewer than 20 places of the 384 are left.
  EXPECT_EQ(text.substr(0, 28), "keep:file100.cps, file101.cp");
  EXPECT_EQ(text.substr(text.size() - 18), ", file128.cps, ...");
  EXPECT_EQ(text.size(), 5 + 11 + 28 * 13 + 5);

  MainDialog().SelectRows(90, {});
  std::string untouched = "as it was";
  app_->files.SelectedNamesText(untouched, 384);
  EXPECT_EQ(untouched, "as it was");
}

// Delete moves the files to the desktop's Trash as the file manager does,
// each with the record of where it was, after asking so.
TEST_F(FileListTest, DeleteAsksFirstAndMovesTheSelectedFilesToTheTrash) {
  AddFile("a.cps", 1);
  AddFile("b.cps", 1);
  AddFile("c.cps", 1);
  Start();
  MainDialog().SelectRows(90, {0, 2});
  Menu(102);  // the default answer is Cancel
  ASSERT_EQ(ui_.shown.size(), 1u);
  EXPECT_EQ(ui_.shown[0].text, "Do you really want to move a.cps, c.cps to the Trash ?");
  EXPECT_EQ(ui_.shown[0].caption, "Delete Entry");
  EXPECT_EQ(ui_.shown[0].default_button, 2);
  EXPECT_EQ(Rows().size(), 3u);

  ui_.answers = {platform::kIdOk};
  Menu(102);
  EXPECT_FALSE(std::filesystem::exists(Slides() + "a.cps"));
  EXPECT_TRUE(std::filesystem::exists(Slides() + "b.cps"));
  EXPECT_FALSE(std::filesystem::exists(Slides() + "c.cps"));
  ASSERT_EQ(Rows().size(), 1u);
  EXPECT_FALSE(ui_.wait_cursor());
  for (const char* name : {"a.cps", "c.cps"}) {
    EXPECT_EQ(root_.Read(std::string("share/Trash/files/") + name), "x") << name;
    std::string info = root_.Read(std::string("share/Trash/info/") + name + ".trashinfo");
    EXPECT_NE(info.find("Path=" + Slides() + name), std::string::npos) << info;
    EXPECT_NE(info.find("DeletionDate="), std::string::npos) << info;
  }
}

// Where no Trash can take a file (the home's Trash lies on another file
// system, and the file's own has none the user may make), Delete asks as
// before and deletes for good.
TEST_F(FileListTest, WithoutATrashDeleteSaysSoAndDeletesForGood) {
  namespace fs = std::filesystem;
  // The desktop's data on a file system other than the slides'.
  std::string other = "/dev/shm/tozuk-data-XXXXXX";
  struct stat slides_volume {
  }, data_volume{};
  if (!fs::is_directory("/dev/shm") || ::mkdtemp(other.data()) == nullptr)
    GTEST_SKIP() << "no /dev/shm";
  struct RemovedAfter {
    std::string path;
    ~RemovedAfter() { fs::remove_all(path); }
  } removed{other};
  ASSERT_EQ(::stat(root_.path().c_str(), &slides_volume), 0);
  ASSERT_EQ(::stat(other.c_str(), &data_volume), 0);
  if (slides_volume.st_dev == data_volume.st_dev) GTEST_SKIP() << "/dev/shm is the slides' volume";
  // The top of the slides' volume, where a Trash of its own would be made.
  fs::path top = fs::path(root_.path()).parent_path();
  struct stat above {};
  while (top.has_parent_path() && top != top.parent_path() &&
         ::stat(top.parent_path().c_str(), &above) == 0 && above.st_dev == slides_volume.st_dev)
    top = top.parent_path();
  struct stat top_status {};
  ASSERT_EQ(::stat(top.c_str(), &top_status), 0);
  bool top_writable =
      ::geteuid() == 0 ? (top_status.st_mode & S_IWOTH) != 0 : ::access(top.c_str(), W_OK) == 0;
  if (top_writable || fs::exists(top / ".Trash")) GTEST_SKIP() << top << " could take a Trash";

  testing_support::ScopedEnvironment data_home("XDG_DATA_HOME", other + "/share");
  AddFile("a.cps", 1);
  AddFile("b.cps", 1);
  testing_support::AsUnprivilegedUser({root_.path(), other}, [&] {
    Start();
    MainDialog().SelectRows(90, {0});
    ui_.answers = {platform::kIdOk};
    Menu(102);
    ASSERT_EQ(ui_.shown.size(), 1u);
    EXPECT_EQ(ui_.shown[0].text, "Do you really want to delete a.cps ?");
    EXPECT_FALSE(fs::exists(Slides() + "a.cps"));
    EXPECT_EQ(Rows().size(), 1u);
    EXPECT_FALSE(fs::exists(other + "/share/Trash/files/a.cps"));
  });
}

}  // namespace
}  // namespace filelist
