#include "dispatch/compression.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "resources/control_ids.h"
#include "tests/support/app_fixture.h"
#include "tests/support/customers.h"

namespace dispatch {
namespace {

namespace fs = std::filesystem;
using platform::HeadlessWindow;

// tozukzip as the stage sees it: started with its arguments, leaving an
// archive (or not) and ending when the test says.
class FakeHelper final : public platform::ChildProgram {
 public:
  explicit FakeHelper(bool* ended) : ended_(ended) {}
  bool Ended() override { return *ended_; }
  void Stop() override { *ended_ = true; }

 private:
  bool* ended_;
};

class CompressionTest : public testing_support::AppFixture {
 protected:
  void StartWithOrder() {
    for (const char* name : {"a.cps", "b.cps", "c.cps"}) AddFile(name, 100);
    Start();
    app_->customer = testing_support::DirectCustomer();
    app_->customer.order.SendViaDiskette = true;
    app_->settings.use_compression = true;
    app_->settings.compression_path = "/tmp/zip space";
    filelist::ProductMix mix;
    mix.counts[0] = 2;
    for (const char* name : {"a.cps", "b.cps", "c.cps"}) app_->files.SetMix(name, mix);
    app_->dispatch.start_program = [this](const std::vector<std::string>& argv,
                                          const std::string& title, const std::string&) {
      started_argv_ = argv;
      EXPECT_EQ(title, "tozukzip");
      listing_while_running_ = Listing();
      if (archive_bytes_) root_.Write("slides/TOZUK.ZIP", *archive_bytes_);
      return fails_to_start_ ? nullptr : std::make_unique<FakeHelper>(&helper_ended_);
    };
  }
  std::vector<std::string> Listing() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Slides()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  bool Run() {
    SendSession session(app_->messenger, platform::OpenOutputFile);
    bool result = RunCompression(app_->dispatch, session);
    archive_path_ = session.archive_path;
    return result;
  }

  std::optional<std::string> archive_bytes_ = std::string("PK\x03\x04 archive");
  bool fails_to_start_ = false;
  bool helper_ended_ = false;
  std::vector<std::string> started_argv_;
  std::vector<std::string> listing_while_running_;
  std::string archive_path_;
};

TEST_F(CompressionTest, TheArchiverGetsLinksAndTheCustomersFilesStayAsTheyAre) {
  StartWithOrder();
  root_.Write("slides/TOZUK.ZIP", "stale archive");
  root_.Write("slides/TOZUK007.CMP", "stale link");
  std::string content = root_.Read("slides/b.cps");
  EXPECT_TRUE(Run());
  EXPECT_EQ(started_argv_, (std::vector<std::string>{app_->settings.program_directory + "tozukzip",
                                                     Slides() + "TOZUK.ZIP", "/tmp/zip space"}));
  EXPECT_EQ(listing_while_running_,
            (std::vector<std::string>{"TOZUK001.CMP", "TOZUK002.CMP", "TOZUK003.CMP", "a.cps",
                                      "b.cps", "c.cps"}));
  EXPECT_EQ(Listing(), (std::vector<std::string>{"TOZUK.ZIP", "a.cps", "b.cps", "c.cps"}));
  EXPECT_EQ(root_.Read("slides/b.cps"), content);
  EXPECT_EQ(archive_path_, Slides() + "TOZUK.ZIP");
  EXPECT_TRUE(ui_.shown.empty());
}

TEST_F(CompressionTest, AnEmptyTemporarySpaceGivesTheArchiveAlone) {
  StartWithOrder();
  app_->settings.compression_path.clear();
  Run();
  EXPECT_EQ(started_argv_.size(), 2u);
}

TEST_F(CompressionTest, EveryWayTheWaitEnds) {
  struct Case {
    const char* name;
    std::function<void()> set_up;
    unsigned message;
  };
  const Case cases[] = {
      {"an empty archive", [this] { archive_bytes_ = ""; }, 3420},
      {"tozukzip ended without one",
       [this] {
         archive_bytes_.reset();
         helper_ended_ = true;
       },
       3420},
      {"it cannot start", [this] { fails_to_start_ = true; }, 3410},
      {"Cancel in the status window",
       [this] {
         archive_bytes_.reset();
         ui_.wait_hook = [this](int) {
           auto* status = static_cast<HeadlessWindow*>(app_->desktop.status_window);
           ASSERT_NE(status, nullptr);
           EXPECT_EQ(status->name(), "DLG_COMPRESSSTAT");
           status->Press(platform::kIdCancel);
         };
       },
       3430},
  };
  for (const Case& c : cases) {
    fs::remove_all(Slides());
    fs::create_directories(Slides());
    archive_bytes_ = std::string("PK archive");
    fails_to_start_ = helper_ended_ = false;
    ui_.wait_hook = nullptr;
    StartWithOrder();
    c.set_up();
    EXPECT_FALSE(Run()) << c.name;
    EXPECT_EQ(Shown(), std::vector<unsigned>{c.message}) << c.name;
    EXPECT_EQ(app_->desktop.status_window, nullptr) << c.name;
    for (const std::string& name : Listing())
      EXPECT_EQ(name.find(".CMP"), std::string::npos) << c.name << ": a link was left";
  }
}

TEST_F(CompressionTest, ACompressedSendDeliversTheArchiveAndDeletesIt) {
  StartWithOrder();
  ui_.OnDialog("DLG_DISKPATH", [this](HeadlessWindow& dialog) {
    fs::create_directories(root_.File("out"));
    dialog.Type(resources::kDiskPathEdit, root_.File("out"));
    dialog.Press(platform::kIdOk);
  });
  MainDialog().Press(94);
  EXPECT_EQ(root_.Read("out/TOZUK001.SLI"), "PK\x03\x04 archive");
  EXPECT_FALSE(fs::exists(root_.File("out/TOZUK002.SLI")));
  std::string header = root_.Read("out/CUSTOMER.HDR");
  size_t records = 0;
  for (size_t at = header.find("HD19"); at != std::string::npos; at = header.find("HD19", at + 1))
    ++records;
  EXPECT_EQ(records, 3u);      // every file is listed
  EXPECT_EQ(header[49], '1');  // the compression mark of HD01
  EXPECT_FALSE(fs::exists(Slides() + "TOZUK.ZIP"));
}

TEST_F(CompressionTest, TheDialogSwitchesAndStoresItCancelKeepsIt) {
  StartWithOrder();
  ui_.OnDialog("DLG_COMPRESSION", [](HeadlessWindow& dialog) {
    EXPECT_TRUE(dialog.IsChecked(resources::kUseCompression));
    dialog.Press(resources::kUseCompression);
    EXPECT_FALSE(dialog.IsEnabled(resources::kCompressionPath));
    dialog.Press(platform::kIdCancel);
  });
  ShowCompressionDialog(app_->dispatch);
  EXPECT_TRUE(app_->settings.use_compression);
  ui_.OnDialog("DLG_COMPRESSION", [](HeadlessWindow& dialog) {
    dialog.Press(resources::kUseCompression);
    dialog.Press(platform::kIdOk);
  });
  ShowCompressionDialog(app_->dispatch);
  EXPECT_FALSE(app_->settings.use_compression);
  EXPECT_NE(root_.Read("config/tozuk/TOZUK.INI").find("Compression=0/\\/tmp\\/zip space"),
            std::string::npos)
      << root_.Read("config/tozuk/TOZUK.INI");
}

}  // namespace
}  // namespace dispatch
