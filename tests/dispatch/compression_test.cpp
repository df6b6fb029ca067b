/*
 * Runs the compression step of an order with a scripted child program in the archiver's place.
 * StartWithOrder opens the program on three files and installs a start_program hook, which records
 * the arguments and the staging directory, then leaves an archive or not as the fixture's fields
 * say. Run calls RunCompression on a session of its own, copies out what the session holds and
 * checks that its staging directory goes with it. The tests set those fields, or a wait_hook that
 * acts during the wait, before calling Run. Two tests go through the program's own dialogs
 * instead: a whole send, and the compression settings.
 */
#include "dispatch/compression.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "resources/control_ids.h"
#include "shell/app/compression_dialog.h"
#include "shell/app/main_window.h"
#include "tests/support/app_fixture.h"
#include "tests/support/customers.h"
#include "tests/support/recording_progress.h"
#include "tests/support/scoped_environment.h"

namespace dispatch {
namespace {

namespace fs = std::filesystem;
using platform::HeadlessWindow;

// tozukzip as the stage sees it: started with its arguments, leaving an
// archive (or not) and ending when the test says.
class FakeHelper final : public platform::ChildProgram {
 public:
  // The flag stays the test's: setting it ends the program at the next Ended(), and Stop() writes
  // to the same one. It must outlive the helper.
  explicit FakeHelper(bool* ended) : ended_(ended) {}
  bool Ended() override { return *ended_; }
  void Stop() override { *ended_ = true; }

 private:
  bool* ended_;
};

// The hook reads archive_bytes_, console_ and fails_to_start_ only when the archiver starts, so a
// test may change them after StartWithOrder. The fields from started_argv_ on hold what was seen.
class CompressionTest : public testing_support::AppFixture {
 protected:
  // tmpdir_ already points TMPDIR here when this body runs, since members are initialised first;
  // the directory itself must exist before anything is staged.
  CompressionTest() { fs::create_directories(root_.File("tmp")); }
  void StartWithOrder() {
    for (const char* name : {"a.cps", "b.cps", "c.cps"}) AddFile(name, 100);
    Start();
    app_->customer = testing_support::DirectCustomer();
    app_->customer.order.SendViaDiskette = true;
    app_->settings.use_compression = true;
    // The space shows that the path travels as one argument, and the slashes that the settings
    // file escapes them.
    app_->settings.compression_path = "/tmp/zip space";
    orderdata::ProductMix mix;
    mix.counts[0] = 2;
    for (const char* name : {"a.cps", "b.cps", "c.cps"}) app_->files.SetMix(name, mix);
    app_->dispatch.start_program = [this](const std::vector<std::string>& argv,
                                          const std::string& log) {
      started_argv_ = argv;
      // The temporary stream closes at the end of the statement, so the text is in the log before
      // the program counts as started. The log is created even when console_ is empty.
      std::ofstream(log, std::ios::app) << console_;
      // Keeps the trailing slash, so that names can be appended: "/t/stage/x.zip" gives
      // "/t/stage/".
      std::string staging = argv.at(1).substr(0, argv.at(1).rfind('/') + 1);
      // Listed before the archive is written below, so it holds only what the archiver was given.
      staged_while_running_ = Listing(staging);
      // The owner's lock is no file of the order's.
      std::erase(staged_while_running_, ".owner");
      // The mask leaves the nine permission bits of owner, group and others; a private directory
      // then compares equal to owner_all.
      staged_mode_ = fs::status(staging).permissions() & fs::perms::all;
      for (const std::string& name : staged_while_running_)
        staged_contents_.push_back(ReadPath(staging + name));
      // An empty string leaves a file of no bytes, and no value leaves no file: two different
      // endings for the wait.
      if (archive_bytes_) std::ofstream(argv[1], std::ios::binary) << *archive_bytes_;
      return fails_to_start_ ? nullptr : std::make_unique<FakeHelper>(&helper_ended_);
    };
  }
  // A file that cannot be opened reads as an empty string.
  static std::string ReadPath(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Without an argument it lists the slides. Sorted, because a directory iterator promises no
  // order.
  std::vector<std::string> Listing(const std::string& directory = {}) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory.empty() ? Slides() : directory))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // True when RunCompression made an archive. The progress is a member, so its lines can still be
  // read after the session has gone.
  bool Run() {
    const Order order = shell::OrderOfRecords(*app_);
    progress_.emplace(app_->front);
    DispatchContext context = testing_support::WithProgress(app_->dispatch, *progress_);
    SendSession session(app_->strings, *progress_, platform::OpenOutputFile, order);
    bool result = RunCompression(context, session);
    archive_path_ = session.archive_path;
    // The archive lies in the staging directory, so its bytes must be taken before the reset below
    // deletes it.
    if (result) archive_read_ = ReadPath(archive_path_);
    staging_ = session.staging ? session.staging->path() : "";
    session.staging.reset();
    if (!staging_.empty()) {
      EXPECT_FALSE(fs::exists(staging_));
    }
    return result;
  }

  // The space after \x04 ends the escape; a letter such as the a of archive would be read as
  // another hex digit.
  std::optional<std::string> archive_bytes_ = std::string("PK\x03\x04 archive");
  std::string console_;  // what the archiver writes as it starts
  bool fails_to_start_ = false;
  bool helper_ended_ = false;
  std::vector<std::string> started_argv_;
  std::vector<std::string> staged_while_running_;
  std::vector<std::string> staged_contents_;
  fs::perms staged_mode_ = fs::perms::none;
  std::string archive_path_, archive_read_, staging_;
  std::optional<testing_support::RecordingProgress> progress_;
  testing_support::ScopedEnvironment tmpdir_{"TMPDIR", root_.File("tmp")};
};

// The customer's own TOZUK.ZIP, and names of the archiver's planted in a
// shared directory (a folder, a link to a secret, another user's file), are
// neither deleted, followed nor packed: the archiver works in a directory of
// the program's own.
TEST_F(CompressionTest, TheArchiverGetsLinksInAPrivateDirectory) {
  StartWithOrder();
  root_.Write("slides/TOZUK.ZIP", "the customer's archive");
  root_.Write("slides/TOZUK003.CMP", "another user's file");
  fs::create_directories(Slides() + "TOZUK001.CMP");
  root_.Write("host.ini", "[Host]\nPassword=SECRET^M\n");
  fs::create_symlink(root_.File("host.ini"), Slides() + "TOZUK002.CMP");
  // Taken after the planting, so the later comparison covers all seven names: three slides, the
  // customer's archive and the three planted ones.
  std::vector<std::string> before = Listing();
  EXPECT_TRUE(Run());
  ASSERT_EQ(started_argv_.size(), 3u);
  EXPECT_EQ(started_argv_[0], app_->settings.program_directory + "tozukzip");
  EXPECT_EQ(started_argv_[2], "/tmp/zip space");
  EXPECT_EQ(archive_path_, started_argv_[1]);
  EXPECT_EQ(archive_path_.rfind(root_.File("tmp/tozuk-stage-"), 0), 0u) << archive_path_;
  EXPECT_EQ(staged_mode_, fs::perms::owner_all);
  EXPECT_EQ(staged_while_running_,
            (std::vector<std::string>{"TOZUK001.CMP", "TOZUK002.CMP", "TOZUK003.CMP"}));
  // The bytes, read through the staged names, match the slides in order: TOZUK001.CMP leads to
  // a.cps and not to the planted folder of that name.
  EXPECT_EQ(staged_contents_,
            (std::vector<std::string>{root_.Read("slides/a.cps"), root_.Read("slides/b.cps"),
                                      root_.Read("slides/c.cps")}));
  EXPECT_EQ(archive_read_, "PK\x03\x04 archive");
  EXPECT_EQ(Listing(), before);
  for (const std::string& name : Listing(root_.File("tmp")))
    EXPECT_NE(name.rfind("ZUKZIP", 0), 0u) << "a successful archiver's console was kept";
  EXPECT_EQ(root_.Read("slides/TOZUK.ZIP"), "the customer's archive");
  EXPECT_EQ(root_.Read("slides/TOZUK003.CMP"), "another user's file");
  EXPECT_TRUE(ui_.shown.empty());
}

// A file of the order that cannot be given to the archiver fails the order
// before the archiver starts.
TEST_F(CompressionTest, AFileThatCannotBeStagedFailsTheOrder) {
  StartWithOrder();
  // Removed once the order is marked, so the order still names b.cps when staging looks for it.
  fs::remove(Slides() + "b.cps");
  EXPECT_FALSE(Run());
  EXPECT_TRUE(started_argv_.empty());
  EXPECT_EQ(Shown(), std::vector<unsigned>{resources::kTextCannotStage});
}

TEST_F(CompressionTest, AnEmptyTemporarySpaceGivesTheArchiveAlone) {
  StartWithOrder();
  // The argument is left out, not passed empty: three arguments become two.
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
         // Called while Run waits, the only time at which the status window can be found and its
         // Cancel pressed.
         ui_.wait_hook = [this](int) {
           auto* status = static_cast<HeadlessWindow*>(app_->desktop.StatusWindow());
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
    // Each case starts from the defaults; the second one's helper_ended_, for example, would
    // otherwise carry over into the third.
    fails_to_start_ = helper_ended_ = false;
    ui_.wait_hook = nullptr;
    StartWithOrder();
    c.set_up();
    // Drops messages from the start, so that Shown() holds only those of Run.
    ui_.shown.clear();
    EXPECT_FALSE(Run()) << c.name;
    // A failed archiver's console stays, and the customer is told where.
    std::vector<std::string> logs;
    for (const std::string& name : Listing(root_.File("tmp")))
      if (name.rfind("ZUKZIP", 0) == 0) logs.push_back(name);
    if (c.message == 3420) {
      EXPECT_EQ(Shown(), (std::vector<unsigned>{3420, resources::kTextCompressionLog})) << c.name;
      ASSERT_EQ(logs.size(), 1u) << c.name;
      EXPECT_NE(ui_.shown.back().text.find(logs[0]), std::string::npos) << c.name;
      // Removed so that the next case counts only its own log: the second expects one again, the
      // third none.
      fs::remove(root_.File("tmp/" + logs[0]));
    } else {
      EXPECT_EQ(Shown(), std::vector<unsigned>{c.message}) << c.name;
      EXPECT_TRUE(logs.empty()) << c.name;
    }
    EXPECT_EQ(app_->desktop.StatusWindow(), nullptr) << c.name;
    EXPECT_EQ(Listing(), (std::vector<std::string>{"a.cps", "b.cps", "c.cps"})) << c.name;
  }
}

// The archiver runs without a terminal: each line it writes is told as it
// comes (tozuk send --verbose prints them), the last one shown in the
// status window while it works.
TEST_F(CompressionTest, TheArchiversLinesAreToldAndTheStatusWindowShowsTheLast) {
  StartWithOrder();
  console_ = "Zukora ToZUK version 1.10\r\nFile Compression Utility\n\nAdding: TOZUK001.CMP\n";
  // With no archive at the start, Run has to wait, and the hook gets its turn to read the window.
  // The hook then writes the archive itself, which lets Run succeed.
  archive_bytes_.reset();
  std::string shown;
  ui_.wait_hook = [this, &shown](int) {
    auto* status = static_cast<HeadlessWindow*>(app_->desktop.StatusWindow());
    ASSERT_NE(status, nullptr);
    shown = status->GetText(resources::kCompressionOutput, 200);
    std::ofstream(started_argv_.at(1), std::ios::binary) << "PK archive";
  };
  EXPECT_TRUE(Run());
  std::vector<std::string> told;
  for (const auto& [source, line] : progress_->said)
    if (source == frontend::Source::kArchiver) told.push_back(line);
  // Four line ends give three lines: the carriage return is stripped and the blank line is not
  // told.
  EXPECT_EQ(told, (std::vector<std::string>{"Zukora ToZUK version 1.10", "File Compression Utility",
                                            "Adding: TOZUK001.CMP"}));
  EXPECT_EQ(shown, "Adding: TOZUK001.CMP");
}

TEST_F(CompressionTest, ACompressedSendDeliversTheArchiveAndDeletesIt) {
  StartWithOrder();
  // Registered before the press, because the whole send, this dialog included, runs inside it.
  ui_.OnDialog("DLG_DISKPATH", [this](HeadlessWindow& dialog) {
    fs::create_directories(root_.File("out"));
    dialog.Type(resources::kDiskPathEdit, root_.File("out"));
    dialog.Press(platform::kIdOk);
  });
  MainDialog().Press(94);
  // Three files go out as one: the archive takes the first output name and no second one is
  // written.
  EXPECT_EQ(root_.Read("out/TOZUK001.SLI"), "PK\x03\x04 archive");
  EXPECT_FALSE(fs::exists(root_.File("out/TOZUK002.SLI")));
  std::string header = root_.Read("out/CUSTOMER.HDR");
  size_t records = 0;
  for (size_t at = header.find("HD19"); at != std::string::npos; at = header.find("HD19", at + 1))
    ++records;
  EXPECT_EQ(records, 3u);      // every file is listed
  EXPECT_EQ(header[49], '1');  // the compression mark of HD01
  EXPECT_EQ(Listing(), (std::vector<std::string>{"a.cps", "b.cps", "c.cps"}));
  for (const std::string& name : Listing(root_.File("tmp")))
    EXPECT_NE(name.rfind("tozuk-stage-", 0), 0u) << "the staging directory was left";
}

TEST_F(CompressionTest, TheDialogSwitchesAndStoresItCancelKeepsIt) {
  StartWithOrder();
  ui_.OnDialog("DLG_COMPRESSION", [](HeadlessWindow& dialog) {
    EXPECT_TRUE(dialog.IsChecked(resources::kUseCompression));
    // Unticking disables the path field at once, but the settings change only with OK, so Cancel
    // leaves compression on.
    dialog.Press(resources::kUseCompression);
    EXPECT_FALSE(dialog.IsEnabled(resources::kCompressionPath));
    dialog.Press(platform::kIdCancel);
  });
  shell::ShowCompressionDialog(app_->desktop, app_->settings);
  EXPECT_TRUE(app_->settings.use_compression);
  ui_.OnDialog("DLG_COMPRESSION", [](HeadlessWindow& dialog) {
    dialog.Press(resources::kUseCompression);
    dialog.Press(platform::kIdOk);
  });
  shell::ShowCompressionDialog(app_->desktop, app_->settings);
  EXPECT_FALSE(app_->settings.use_compression);
  // In the file this reads 0/\/tmp\/zip space: the switch, a separating slash, then the path with
  // its own slashes escaped. The path is kept although compression is off.
  EXPECT_NE(root_.Read("config/tozuk/TOZUK.INI").find("Compression=0/\\/tmp\\/zip space"),
            std::string::npos)
      << root_.Read("config/tozuk/TOZUK.INI");
}

}  // namespace
}  // namespace dispatch
