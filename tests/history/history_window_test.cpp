/*
 * Takes the order history window from its menu command to what it leaves behind in the
 * application. Orders go straight into the recorder's history, with no Send run. A handler is
 * registered for the dialog, and only then does the menu command open it, so that the handler can
 * select, press and read. The list is checked inside the handler, Send Again afterwards by the
 * directory, mixes, instructions and messages it leaves.
 */
#include "history/history_window.h"

#include <gtest/gtest.h>

#include "platform/digest.h"
#include "platform/file_system.h"
#include "resources/control_ids.h"
#include "resources/dialogs.h"
#include "tests/support/app_fixture.h"

namespace history {
namespace {

using platform::HeadlessWindow;
using namespace resources;

// A started desktop with a history, and orders recorded as a Send records
// them, of files in the slides directory or in another one.
class HistoryWindowTest : public testing_support::AppFixture {
 protected:
  void SetUp() override {
    // The recorded files lie outside slides/, where the application starts, so a test can see
    // whether Send Again changed directory.
    environment_.data_directory = root_.File("data/");
    std::filesystem::create_directories(root_.File("other"));
    root_.Write("other/a.cps", "%!PS first");
    root_.Write("other/b.cps", "%!PS second");
    AddFile("c.cps", 10);
    Start();
  }
  // The digest is taken from the file as it is now, so rewriting the file after recording makes it
  // count as changed.
  FileRecord File(const std::string& name, std::array<uint16_t, kMixCounts> mix) {
    std::string path = root_.File("other/" + name);
    return FileRecord{name, path, 10, platform::FileSha256(path).value_or(""), mix, true};
  }
  int64_t Record(Outcome outcome) {
    OrderRecord order;
    order.way = Way::kLocal;
    order.destination = root_.File("out/");
    order.instructions.priority = "RU";
    order.instructions.services = "Frame the first one";
    order.files = {File("a.cps", {0, 0, 2}), File("b.cps", {1, 0, 0, 3})};
    OrderHistory* orders = app_->recorder->history();
    int64_t id = *orders->Begin(order);
    orders->End(id, outcome, std::nullopt, "Files successfully copied", 2);
    return id;
  }
  orderdata::ProductMix MixOf(const std::string& name) {
    for (const filelist::FileEntry& entry : app_->files.entries())
      if (entry.name == name) return entry.mix;
    // A name not listed fails by itself, as the empty mix returned here could pass for that of an
    // unmarked file.
    ADD_FAILURE() << name << " is not listed";
    return {};
  }
  void SendAgainFromTheWindow() {
    ui_.OnDialog("DLG_HISTORY", [](HeadlessWindow& dialog) {
      dialog.SelectRow(kHistoryList, 0);
      dialog.Press(kHistorySendAgain);
    });
    Menu(kCommandOrderHistory);
  }
};

TEST_F(HistoryWindowTest, ListsTheOrdersNewestFirstWithTheSelectedOnesDetails) {
  Record(Outcome::kDelivered);
  Record(Outcome::kFailed);
  ui_.OnDialog("DLG_HISTORY", [&](HeadlessWindow& dialog) {
    // Start times are kept to the second, so both orders may share one; the later must still come
    // first.
    std::vector<std::string> rows = dialog.ListRows(kHistoryList);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NE(rows[0].find("\tlocal\t-\t2\tfailed"), std::string::npos) << rows[0];
    EXPECT_NE(rows[1].find("\tdelivered"), std::string::npos) << rows[1];
    EXPECT_EQ(dialog.SelectedRows(kHistoryList), std::vector<int>{0});
    EXPECT_NE(dialog.GetText(kHistoryDetails, 1 << 16).find("Outcome:      failed"),
              std::string::npos);
    dialog.SelectRow(kHistoryList, 1);
    std::string details = dialog.GetText(kHistoryDetails, 1 << 16);
    // b.cps was recorded as {1, 0, 0, 3}: the first and fourth counts are named, the zeros between
    // them left out.
    for (const char* part : {"Outcome:      delivered", "other/b.cps", "slides=1,lasers=3",
                             "Frame the first one", "Files successfully copied"})
      EXPECT_NE(details.find(part), std::string::npos) << part;
    dialog.Press(kHistoryCopy);
    EXPECT_EQ(ui_.clipboard(), details);
    dialog.Press(2);
  });
  Menu(kCommandOrderHistory);
  // The checks above sit in the handler, so without this a dialog that never opened would pass.
  EXPECT_EQ(ui_.dialogs_run, std::vector<std::string>{"DLG_HISTORY"});
}

// Send Again goes to the files' directory and marks them with their mixes,
// with the order's instructions; what was marked before is not.
TEST_F(HistoryWindowTest, SendAgainMarksTheSameFilesWithTheSameMixes) {
  Record(Outcome::kDelivered);
  app_->files.SetMix("c.cps", orderdata::ProductMix{{5}});
  SendAgainFromTheWindow();
  EXPECT_EQ(app_->settings.current_directory, root_.File("other/"));
  EXPECT_EQ(MixOf("a.cps"), (orderdata::ProductMix{{0, 0, 2}}));
  EXPECT_EQ(MixOf("b.cps"), (orderdata::ProductMix{{1, 0, 0, 3}}));
  EXPECT_EQ(app_->customer.order.Priority, "RU");
  EXPECT_EQ(app_->customer.order.CustomServices, "Frame the first one");
  EXPECT_TRUE(ui_.shown.empty());
}

// A changed or missing file is named; the others are marked only on Yes.
TEST_F(HistoryWindowTest, ChangedFilesAreNamedAndTheRestMarkedOnlyWhenAgreed) {
  Record(Outcome::kDelivered);
  root_.Write("other/b.cps", "%!PS changed");
  // No comes first because it must leave the directory at slides/; after a Yes it would already be
  // other/.
  for (int answer : {platform::kIdNo, platform::kIdYes}) {
    ui_.shown.clear();
    ui_.answers = {answer};
    SendAgainFromTheWindow();
    ASSERT_EQ(Shown(), std::vector<unsigned>{kTextFilesChangedSince});
    EXPECT_NE(ui_.shown[0].text.find("b.cps (changed)"), std::string::npos) << ui_.shown[0].text;
    bool marked = answer == platform::kIdYes;
    EXPECT_EQ(app_->settings.current_directory,
              marked ? root_.File("other/") : root_.File("slides/"));
  }
  EXPECT_EQ(MixOf("a.cps"), (orderdata::ProductMix{{0, 0, 2}}));
  // b.cps is still listed, or MixOf would fail, but carries no mix.
  EXPECT_FALSE(MixOf("b.cps").Any());

  // b.cps is still changed, so with a.cps gone nothing of the order can be marked.
  std::filesystem::remove(root_.File("other/a.cps"));
  ui_.shown.clear();
  SendAgainFromTheWindow();
  EXPECT_EQ(Shown(), std::vector<unsigned>{kTextNoFileLeft});
}

}  // namespace
}  // namespace history
