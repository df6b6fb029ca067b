/*
 * Runs whole orders through the application as a customer would, with scripted dialogs in place of
 * a desktop, and checks what reaches the channel, the output directory, the message boxes and the
 * history. A test adds files, starts the application, marks the files with a product mix and
 * presses Send. Modem orders go to a channel that only notes its steps; directory orders really
 * copy files below the fixture's root. What kind of medium a directory counts as comes from an
 * environment variable. A delivered order takes the marks off its files and an undelivered one
 * keeps them, which decides whether a test must mark again before its next Send.
 */
#include "dispatch/pipeline.h"

#include "dispatch/diskette_channel.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "platform/digest.h"
#include "platform/file_system.h"
#include "resources/control_ids.h"
#include "shell/app/main_window.h"
#include "tests/support/app_fixture.h"
#include "tests/support/customers.h"
#include "tests/support/pdf_file.h"
#include "tests/support/recording_progress.h"
#include "tests/support/scoped_environment.h"

namespace dispatch {
namespace {

namespace fs = std::filesystem;
using platform::HeadlessWindow;

using testing_support::ScopedEnvironment;

// What the pipeline drove a channel through.
struct ChannelRecord {
  // One letter for each call, in order: B for BeginOrder, P for PrepareFile, O for OpenChannel, S
  // for SendFile and F for FinishOrder.
  std::string steps;
  // Holds the path of each SendFile call, the failing one included; sent_mixes runs parallel to
  // it.
  std::vector<std::string> sent;
  std::vector<orderdata::ProductMix> sent_mixes;
};

// The channel belongs to the pipeline and is made anew for each order, so its notes go into a
// record that the fixture owns and that is still there afterwards. Its flags must be set before
// the pipeline gets it.
class RecordingChannel final : public DeliveryChannel {
 public:
  explicit RecordingChannel(ChannelRecord& record) : record_(record) {}
  bool begin = true, open = true;
  StepStatus open_stop = StepStatus::kFailed;  // why the order stops where open is false
  int fail_send = 0;                           // the SendFile call (from 1) that fails

  StepStatus BeginOrder() override { return Step('B', begin); }
  void PrepareFile(const std::string&, uint64_t, const orderdata::ProductMix&) override {
    Step('P', true);
  }
  StepStatus OpenChannel(ChannelEvents&) override {
    // Step knows success and failure only, so a failed opening is turned into the status that the
    // test chose.
    return Step('O', open) == StepStatus::kGoing ? StepStatus::kGoing : open_stop;
  }
  FileResult SendFile(const std::string& path, uint64_t,
                      const orderdata::ProductMix& mix) override {
    record_.sent.push_back(path);
    record_.sent_mixes.push_back(mix);
    // The path was added just above, so the size is the number of this call, counted from 1, and a
    // fail_send of 0 matches none. The count goes on over several orders unless the test empties
    // the record, so a test that sets fail_send needs an empty one to start with.
    if (Step('S', static_cast<int>(record_.sent.size()) != fail_send) != StepStatus::kGoing)
      return {};
    return {FileResult::Fate::kArrived, StepStatus::kGoing};
  }
  // The default report claims no delivery, so an order over this channel ends as failed even when
  // each of its files was accepted.
  ChannelReport FinishOrder(ChannelEvents&) override {
    Step('F', true);
    return {};
  }

 private:
  StepStatus Step(char step, bool result) {
    record_.steps += step;
    return result ? StepStatus::kGoing : StepStatus::kFailed;
  }
  ChannelRecord& record_;
};

class PipelineTest : public testing_support::AppFixture {
 protected:
  PipelineTest() {
    fs::create_directories(root_.File("tmp"));
    fs::create_directories(root_.File("out"));
  }

  void StartWithOrder(std::vector<std::string> names = {"a.cps", "b.cps", "c.cps"}) {
    size_t size = 1000;
    // The size is raised before it is used, so the default files get 2000, 3000 and 4000 and can
    // be told apart after delivery.
    for (const std::string& name : names) AddFile(name, size += 1000);
    Start();
    app_->customer = testing_support::DirectCustomer();
    app_->customer.order.SendViaDiskette = true;
    app_->settings.use_compression = false;  // the stored default is on
    orderdata::ProductMix mix;
    mix.counts[0] = 1;
    // The marks come after the start because SetMix finds files by their names in the
    // application's list; a name that is not listed fails here.
    for (const std::string& name : names) ASSERT_TRUE(app_->files.SetMix(name, mix));
  }

  // Send pressed in the main dialog, the directory typed into the dialog.
  void SendTo(const std::string& directory) {
    // The handler must be in place before Send is pressed, because the dialog runs within that
    // press.
    ui_.OnDialog("DLG_DISKPATH", [directory](HeadlessWindow& dialog) {
      dialog.Type(resources::kDiskPathEdit, directory);
      dialog.Press(platform::kIdOk);
    });
    MainDialog().Press(94);
  }
  // A modem order to a selected destination, over a recording channel that
  // the change sets up.
  void UseModemChannel(std::function<void(RecordingChannel&)> change = nullptr) {
    // -1 passes the check for a selected destination, as the validation cases below show. The host
    // password is needed too, or the order is refused before any channel is made.
    app_->destinations.CurrentDestination = -1;
    app_->customer.order.SendViaDiskette = false;
    app_->settings.host.password = "SECRET^M";
    app_->dispatch.modem_channel = [this, change](SendSession&) {
      auto channel = std::make_unique<RecordingChannel>(record_);
      if (change) change(*channel);
      return channel;
    };
  }
  // Sorted, because the iterator promises no order. Hidden entries are listed as well, so a
  // leftover temporary copy would show up in a comparison.
  std::vector<std::string> Listing(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Out() { return root_.File("out/"); }
  std::string Slide(const std::string& name) { return root_.Read("slides/" + name); }
  std::string Delivered(const std::string& name) { return root_.Read("out/" + name); }
  bool AnyMarked() {
    for (size_t i = 0; i < app_->files.entries().size(); ++i)
      if (app_->files.HasMix(i)) return true;
    return false;
  }

  // Gives header files a directory of their own, so a test can prove that none is left by finding
  // it empty.
  ScopedEnvironment temp_{"TMPDIR", root_.File("tmp")};
  ChannelRecord record_;
};

// Where two things are wrong, the refusal told shows which check comes first: a missing mix is
// told before a short contact, and an unreadable host file before the missing password that it
// explains.
TEST_F(PipelineTest, ValidationRefusesInItsOrder) {
  struct Case {
    const char* name;
    std::function<void(shell::AppContext&)> change;
    unsigned refusal;  // 0: the order goes on to the directory dialog
  };
  const Case cases[] = {
      {"no mix", [](shell::AppContext& app) { app.files.ClearAllMixes(); }, 3380},
      {"no mix, no billing either",
       [](shell::AppContext& app) {
         app.files.ClearAllMixes();
         app.customer.billing.Contact = "Jo";
       },
       3380},
      {"contact too short", [](shell::AppContext& app) { app.customer.billing.Contact = "Jo"; },
       3390},
      {"modem without a destination",
       [](shell::AppContext& app) { app.customer.order.SendViaDiskette = false; }, 3400},
      {"diskette without a destination", [](shell::AppContext&) {}, 0},
      {"modem without a host password",
       [](shell::AppContext& app) {
         app.customer.order.SendViaDiskette = false;
         app.destinations.CurrentDestination = -1;
       },
       1809},
      {"modem with a host password file that cannot be read",
       [](shell::AppContext& app) {
         app.customer.order.SendViaDiskette = false;
         app.destinations.CurrentDestination = -1;
         app.settings.host.unreadable = {"/etc/tozuk/host.ini"};
       },
       1838},
  };
  for (const Case& c : cases) {
    // Each case gets a new application, and what the user interface noted for the case before is
    // cleared with it.
    app_.reset();
    ui_.shown.clear();
    ui_.dialogs_run.clear();
    StartWithOrder({"a.cps"});
    // The change comes after the start, so it alters records that are already loaded. The boxes
    // are cleared once more so that those checked come from the Send alone.
    c.change(*app_);
    ui_.shown.clear();
    // Called directly and not through the button, because the returned refusal is compared with
    // the box that was shown.
    dispatch::SendResult result = shell::SendMarkedFiles(*app_);
    if (c.refusal != 0) {
      EXPECT_EQ(Shown(), std::vector<unsigned>{c.refusal}) << c.name;
      // The result names the refusal as the customer was told it.
      ASSERT_TRUE(result.refusal) << c.name;
      EXPECT_EQ(result.refusal->text_id, c.refusal) << c.name;
      EXPECT_TRUE(ui_.dialogs_run.empty()) << c.name;
    } else {
      EXPECT_FALSE(result.refusal) << c.name;
      // No handler answers the dialog, so the order ends there. Reaching it is the proof that
      // validation passed.
      EXPECT_EQ(ui_.dialogs_run, std::vector<std::string>{"DLG_DISKPATH"}) << c.name;
    }
    EXPECT_TRUE(Listing(root_.File("tmp")).empty()) << c.name << ": a header file was left";
  }
}

// FinishOrder runs in every case, even after a failed BeginOrder, where nothing else follows:
// "BF". When the second file fails, the third is not tried: "BPPPOSSF".
TEST_F(PipelineTest, TheChannelStepsFollowTheirResults) {
  struct Case {
    const char* name;
    bool begin, open;
    int fail_send;
    const char* steps;
  };
  for (const Case& c :
       {Case{"complete", true, true, 0, "BPPPOSSSF"}, Case{"begin fails", false, true, 0, "BF"},
        Case{"open fails", true, false, 0, "BPPPOF"},
        Case{"second file fails", true, true, 2, "BPPPOSSF"}}) {
    app_.reset();
    // New channels append to the same record, so it must start empty for each case.
    record_ = ChannelRecord{};
    StartWithOrder();
    UseModemChannel([c](RecordingChannel& channel) {
      channel.begin = c.begin;
      channel.open = c.open;
      channel.fail_send = c.fail_send;
    });
    MainDialog().Press(94);
    EXPECT_EQ(record_.steps, c.steps) << c.name;
  }
}

// The history holds each Send as it ended: the files that arrived before a
// failure, none when the channel never opened, the way and directory of a
// delivery, and a cancelled directory dialog as cancelled.
TEST_F(PipelineTest, EachSendIsRecordedWithWhatArrivedAndHowItEnded) {
  // Set before the start, as in each test here that reads the recorder's history.
  environment_.data_directory = root_.File("data/");
  StartWithOrder();
  struct Case {
    bool open;
    StepStatus open_stop;
    int fail_send;
    std::vector<bool> arrived;
    history::Outcome outcome;  // this channel delivers nothing
  };
  using history::Outcome;
  // None of these orders is delivered, so the marks stay and each round sends the same three
  // files. The last case shows that all files may arrive while the order still fails, since the
  // channel reports no delivery.
  for (const Case& c :
       {Case{true, StepStatus::kFailed, 2, {true, false, false}, Outcome::kFailed},
        Case{false, StepStatus::kFailed, 0, {false, false, false}, Outcome::kFailed},
        Case{false, StepStatus::kRefused, 0, {false, false, false}, Outcome::kRefused},
        Case{false, StepStatus::kDeclined, 0, {false, false, false}, Outcome::kCancelled},
        Case{true, StepStatus::kFailed, 0, {true, true, true}, Outcome::kFailed}}) {
    UseModemChannel([c](RecordingChannel& channel) {
      channel.open = c.open;
      channel.open_stop = c.open_stop;
      channel.fail_send = c.fail_send;
    });
    MainDialog().Press(94);
    // After each Send this reads the newest order.
    history::OrderRecord order = app_->recorder->history()->List({1})[0];
    EXPECT_EQ(order.way, history::Way::kModem);
    EXPECT_EQ(order.outcome, c.outcome) << c.open << static_cast<int>(c.open_stop);
    std::vector<bool> arrived;
    for (const history::FileRecord& file : order.files) arrived.push_back(file.arrived);
    EXPECT_EQ(arrived, c.arrived) << c.open << c.fail_send;
    EXPECT_EQ(order.files[1].name, "b.cps");
    // The digest is compared with the file on disk, so the record ties the name to its contents.
    EXPECT_EQ(order.files[1].sha256, platform::FileSha256(Slides() + "b.cps"));
  }
  app_->customer.order.SendViaDiskette = true;
  SendTo(Out());
  history::OrderRecord delivered = app_->recorder->history()->List({1})[0];
  EXPECT_EQ(delivered.outcome, history::Outcome::kDelivered);
  EXPECT_EQ(delivered.way, history::Way::kLocal);
  EXPECT_EQ(delivered.destination, Out());
  EXPECT_NE(delivered.summary.find(Out()), std::string::npos) << delivered.summary;
  EXPECT_TRUE(delivered.files[2].arrived);

  orderdata::ProductMix mix;
  mix.counts[0] = 1;
  // The delivery took all marks away. One file is marked again, and so the cancelled order below
  // holds a single file.
  app_->files.SetMix("a.cps", mix);
  MainDialog().Press(94);  // the directory dialog cancelled
  history::OrderRecord cancelled = app_->recorder->history()->List({1})[0];
  EXPECT_EQ(cancelled.outcome, history::Outcome::kCancelled);
  EXPECT_EQ(cancelled.files.size(), 1u);
  EXPECT_EQ(app_->recorder->history()->IntegrityCheck(), "ok");
}

// An order goes as it was taken, whatever the records say meanwhile: its
// files, instructions and directory, with no dialog; the result tells how
// it ended, file by file, as the history records it.
TEST_F(PipelineTest, AnOrderGoesAsGivenAndItsResultTellsHowItEnded) {
  environment_.data_directory = root_.File("data/");
  StartWithOrder();
  // The order is a copy of the records. The lines below change the copy and the records in
  // different ways, so whatever is delivered and recorded shows which of the two was used.
  dispatch::Order order = shell::OrderOfRecords(*app_);
  ASSERT_EQ(order.files.size(), 3u);
  order.files.erase(order.files.begin() + 1);  // b.cps stays at home
  order.customer.order.RushCode = "GIVEN";
  testing_support::FixedQuestions questions(app_->front);
  questions.directory = Out();
  app_->customer.order.RushCode = "RECORDS";
  // The directory comes from the questions object, so a run of this dialog would mean that the
  // order asked the desktop after all.
  ui_.OnDialog("DLG_DISKPATH", [](HeadlessWindow&) { ADD_FAILURE() << "the directory was asked"; });
  dispatch::DispatchContext context =
      testing_support::WithFronts(app_->dispatch, app_->front, questions);
  dispatch::SendResult result = dispatch::SendOrder(context, order);
  EXPECT_TRUE(result.delivered);
  EXPECT_EQ(result.outcome, history::Outcome::kDelivered);
  EXPECT_EQ(result.arrived, (std::vector<bool>{true, true}));
  EXPECT_NE(result.summary.find(Out()), std::string::npos) << result.summary;
  // Slides are numbered within the order, not within the list: with b.cps taken out, c.cps is
  // number 2.
  EXPECT_EQ(Delivered("TOZUK002.SLI"), Slide("c.cps"));
  history::OrderRecord recorded = app_->recorder->history()->List({1})[0];
  EXPECT_EQ(recorded.instructions.rush_code, "GIVEN");
  EXPECT_EQ(recorded.summary, result.summary);
  EXPECT_EQ(recorded.files.size(), 2u);
}

// While a directory order runs it reads as running with its directory, and
// no file counts as arrived before it is under its final name: a kill
// before the names are given must leave none recorded as arrived.
TEST_F(PipelineTest, ADirectoryOrderRunsWithNoFileArrivedUntilItsNamesAreGiven) {
  environment_.data_directory = root_.File("data/");
  StartWithOrder();
  std::vector<history::OrderRecord> seen;
  // Kept so that the replacement can still make real copies; it adds only a look at the history
  // before each copy is opened.
  auto usual = app_->dispatch.copy_opener;
  app_->dispatch.copy_opener = [&](platform::StagedBatch& batch, const std::string& path) {
    // Read by a second reader, as tozuk history beside the order would.
    auto reader = history::OrderHistory::OpenForReading(app_->recorder->path());
    if (reader.history) seen.push_back(reader.history->List({1}).at(0));
    return usual(batch, path);
  };
  SendTo(Out());
  ASSERT_EQ(seen.size(), 4u);  // the header and three files
  // Read just before the last file's copy is opened, when the header and two files have been
  // through the opener. Those two must not count as arrived yet.
  const history::OrderRecord& last = seen.back();
  EXPECT_EQ(last.outcome, history::Outcome::kRunning);
  EXPECT_EQ(last.destination, Out());
  for (const history::FileRecord& file : last.files) EXPECT_FALSE(file.arrived) << file.name;
  history::OrderRecord ended = app_->recorder->history()->List({1})[0];
  EXPECT_EQ(ended.outcome, history::Outcome::kDelivered);
  for (const history::FileRecord& file : ended.files) EXPECT_TRUE(file.arrived) << file.name;
  // The window's answer to the delivery: its files are marked no more.
  EXPECT_TRUE(app_->files.MarkedFiles().empty());
}

// Files that may not image are named before anything goes; the order goes
// only on Send Anyway (Cancel is the default).
TEST_F(PipelineTest, FilesThatMayNotImageAreNamedAndGoOnlyOnSendAnyway) {
  StartWithOrder();
  root_.Write("slides/b.cps", "%!PS\n");  // no page, yet PostScript
  // With Ghostscript cleared, only the start of each file is examined. That is why b.cps passes
  // without a page while the generated a.cps and c.cps are named.
  app_->dispatch.preflight = true;
  app_->dispatch.ghostscript.clear();  // the start alone: quick and sure
  UseModemChannel();
  // Cancel goes first: the order it stops leaves the marks in place for the second round.
  for (int button : {platform::kIdCancel, static_cast<int>(resources::kPreflightSendAnyway)}) {
    record_ = {};
    ui_.OnDialog("DLG_PREFLIGHT", [button](HeadlessWindow& dialog) {
      EXPECT_EQ(
          dialog.ListRows(resources::kPreflightList),
          (std::vector<std::string>{"a.cps: it is not PostScript (it does not start with %!)",
                                    "c.cps: it is not PostScript (it does not start with %!)"}));
      EXPECT_EQ(dialog.FocusedControl(), platform::kIdCancel);
      dialog.Press(button);
    });
    MainDialog().Press(94);
    // After Cancel not even BeginOrder may have been called, so the steps are empty in that round
    // alone.
    EXPECT_EQ(record_.steps.empty(), button == platform::kIdCancel) << record_.steps;
  }
  // Send Anyway sends the whole order, the two named files included.
  EXPECT_EQ(record_.sent.size(), 3u);
}

// Documents in the list (PostScript and documents shown) go as PostScript;
// one that cannot be converted is listed with its reason and nothing goes:
// Send Anyway is not offered for it.
TEST_F(PipelineTest, ADocumentGoesAsPostScriptAndOneNotConvertedStopsTheOrder) {
  std::filesystem::create_directories(root_.File("config/tozuk"));
  // The settings file is written before the start so that the PDF files are in the list when they
  // are marked.
  root_.Write("config/tozuk/TOZUK.INI", "[Zukora ToZUK-Windows]\nExtension=2/CPS\n");
  StartWithOrder({"a.cps", "talk.pdf", "broken.pdf"});
  app_->dispatch.preflight = false;  // a document is converted all the same
  root_.Write("slides/a.cps", "%!PS\nshowpage\n");
  root_.Write("slides/broken.pdf", "%PDF-1.4\nnot a PDF\n");
  // Ghostscript itself makes the PDF with two pages, so this test needs gs on the path.
  ASSERT_EQ(std::system(("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -o '" +
                         root_.File("slides/talk.pdf") + "' -c showpage showpage")
                            .c_str()),
            0);
  // Kept for the comparison at the end: the conversion must not touch the customer's document.
  std::string document = root_.Read("slides/talk.pdf");
  ui_.OnDialog("DLG_PREFLIGHT", [](HeadlessWindow& dialog) {
    std::vector<std::string> rows = dialog.ListRows(resources::kPreflightList);
    ASSERT_EQ(rows.size(), 1u);
    // rfind with position 0 tests the beginning of the row, leaving the rest of the reason open.
    EXPECT_EQ(rows[0].rfind("broken.pdf: it is damaged", 0), 0u) << rows[0];
    EXPECT_FALSE(dialog.IsEnabled(resources::kPreflightSendAnyway));
    // Nothing is asked that cannot be answered.
    EXPECT_EQ(dialog.GetText(resources::kPreflightQuestion, 200),
              "These documents could not be made into PostScript.  Nothing was sent.");
    // The dialog has nothing left to decide, so the button that ends it is labelled OK though it
    // is still Cancel underneath.
    EXPECT_EQ(dialog.GetText(platform::kIdCancel, 20), "OK");
    dialog.Press(platform::kIdCancel);
  });
  SendTo(Out());
  // The PostScript file a.cps could have gone, but one document that fails holds back the whole
  // order.
  EXPECT_FALSE(fs::exists(Out() + "TOZUK001.SLI"));

  // An empty mix takes the mark off. The order is then a.cps and talk.pdf, so TOZUK002.SLI is the
  // converted document.
  app_->files.SetMix("broken.pdf", orderdata::ProductMix{});
  SendTo(Out());
  EXPECT_EQ(root_.Read("out/TOZUK002.SLI").substr(0, 4), "%!PS");
  // Compared within EXPECT_TRUE so that a failure does not print two binary files.
  EXPECT_TRUE(root_.Read("slides/talk.pdf") == document);
}

// An order that its conversion makes much larger than its documents (a
// large page of a gradient under transparency, drawn as a picture of over
// a megabyte) is told with the sizes before
// anything goes: the desktop asks (No sends nothing), tozuk send warns and
// sends; either way the order's size is told as it will go.
TEST_F(PipelineTest, AnOrderTheConversionMakesMuchLargerIsToldBeforeItGoes) {
  std::filesystem::create_directories(root_.File("config/tozuk"));
  root_.Write("config/tozuk/TOZUK.INI", "[Zukora ToZUK-Windows]\nExtension=2/CPS\n");
  StartWithOrder({"a.cps", "half.pdf"});
  app_->dispatch.preflight = false;
  // Both files are rewritten after the start, so the list still has their old sizes; mark
  // refreshes it before it sets the mixes.
  root_.Write("slides/a.cps", "%!PS\nshowpage\n");
  root_.Write("slides/half.pdf",
              testing_support::PdfOf(
                  "<< /ExtGState << /Half << /ca 0.5 >> >> /Shading << /S << /ShadingType 2 "
                  "/ColorSpace /DeviceRGB /Coords [0 0 1440 960] /Function << /FunctionType 2 "
                  "/Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >> >> >>",
                  "/S sh /Half gs 0 1 0 rg 100 100 400 300 re f", "1440 960"));
  // Listed as they are now, and marked for each order (a delivered order's
  // marks go).
  auto mark = [this] {
    app_->files.RefreshFileList(true, false);
    orderdata::ProductMix slides;
    slides.counts[0] = 1;
    for (const char* name : {"a.cps", "half.pdf"}) ASSERT_TRUE(app_->files.SetMix(name, slides));
  };
  testing_support::RecordingProgress progress(app_->front);
  testing_support::FixedQuestions questions(app_->front);
  questions.directory = Out();
  dispatch::DispatchContext context =
      testing_support::WithFronts(app_->dispatch, progress, questions);
  // No goes first, while the directory is still empty, so that a slide found there after Yes must
  // come from that round.
  for (int answer : {platform::kIdNo, platform::kIdYes}) {
    mark();
    ui_.answers = {answer};
    ui_.shown.clear();
    shell::SendMarkedFiles(*app_, context);
    ASSERT_FALSE(ui_.shown.empty());
    // The question about the size must be the first box; a delivery may add others after it.
    EXPECT_EQ(ui_.shown.front().text.rfind("The documents became ", 0), 0u)
        << ui_.shown.front().text;
    EXPECT_NE(ui_.shown.front().text.find(" of PostScript, from "), std::string::npos);
    EXPECT_EQ(fs::exists(Out() + "TOZUK002.SLI"), answer == platform::kIdYes);
  }
  ASSERT_FALSE(progress.estimated.empty());
  // The size told counts both slides as delivered but not the header.
  EXPECT_EQ(progress.estimated.back().first,
            fs::file_size(Out() + "TOZUK001.SLI") + fs::file_size(Out() + "TOZUK002.SLI"));
  // Makes sure the example really grows. If the conversion yielded a smaller file, the question
  // above might not be asked at all.
  EXPECT_GT(fs::file_size(Out() + "TOZUK002.SLI"),
            5 * fs::file_size(root_.File("slides/half.pdf")));

  // Where the answer is Yes without asking (tozuk send), the order goes.
  questions.send_grown = frontend::Answer::kYes;
  // Emptied so that the slide found at the end is new and no earlier order is there to be asked
  // about.
  fs::remove_all(Out());
  fs::create_directories(Out());
  mark();
  ui_.shown.clear();
  shell::SendMarkedFiles(*app_, context);
  EXPECT_TRUE(fs::exists(Out() + "TOZUK002.SLI"));
}

// The output directory's Browse puts the chooser's directory into the field.
TEST_F(PipelineTest, TheOutputDirectoryCanBeChosenWithTheDesktopsChooser) {
  StartWithOrder();
  ui_.directory_chooser = [this](const std::string&) { return std::optional<std::string>(Out()); };
  ui_.OnDialog("DLG_DISKPATH", [](HeadlessWindow& dialog) {
    // Browse must fill the field and leave the dialog open with OK focused. OK is then pressed
    // without typing, so the delivery proves that the chosen directory was taken.
    dialog.Press(resources::kDiskPathBrowse);
    EXPECT_FALSE(dialog.ended());
    EXPECT_EQ(dialog.FocusedControl(), platform::kIdOk);
    dialog.Press(platform::kIdOk);
  });
  MainDialog().Press(94);
  EXPECT_TRUE(fs::exists(Out() + "TOZUK001.SLI"));
}

TEST_F(PipelineTest, ACompressedOrderSendsTheArchiveOnceAndRemovesIt) {
  StartWithOrder();
  UseModemChannel();
  app_->settings.use_compression = true;
  std::string archive, staging;
  // Takes the place of the real compression and sets what the pipeline needs from it: the staging
  // directory, the archive's path and its size. "PK archive" is 10 bytes long, as archive_size
  // says.
  app_->dispatch.compression = [&](SendSession& session) {
    session.staging = platform::PrivateDirectory::Create("stage-");
    staging = session.staging->path();
    archive = staging + "TOZUK.ZIP";
    // Write takes a path relative to the root, so the root's own path is cut off the front. This
    // holds because the staging directory is created below the root.
    root_.Write(archive.substr(root_.path().size()), "PK archive");
    session.archive_path = archive;
    session.archive_size = 10;
    return true;
  };
  MainDialog().Press(94);
  // The channel prepares for all three files but gets one SendFile call, for the archive.
  EXPECT_EQ(record_.steps, "BPPPOSF");
  ASSERT_EQ(record_.sent, std::vector<std::string>{archive});
  // The mix is empty, as the archive belongs to no single file.
  EXPECT_FALSE(record_.sent_mixes[0].Any());
  // The session owns the staging directory, so the archive must be gone once the order has ended.
  EXPECT_FALSE(fs::exists(staging));
}

TEST_F(PipelineTest, ADisketteDeliveryCopiesTheHeaderAndEveryFile) {
  StartWithOrder({"a.cps", "b.cps"});
  // The listing below has no room for this file: a delivery also clears away partial copies that
  // an earlier run left in the directory.
  root_.Write("out/.tozuk-copy-dead01", "a partial copy of a killed run");
  SendTo(Out());
  EXPECT_EQ(Listing(Out()),
            (std::vector<std::string>{"CUSTOMER.HDR", "TOZUK001.SLI", "TOZUK002.SLI"}));
  EXPECT_EQ(Delivered("TOZUK001.SLI"), Slide("a.cps"));
  EXPECT_EQ(Delivered("TOZUK002.SLI"), Slide("b.cps"));
  EXPECT_EQ(Delivered("CUSTOMER.HDR").substr(0, 4), "HD01");
  // The header can hold a card number: the order's files are the user's alone.
  for (const char* name : {"CUSTOMER.HDR", "TOZUK001.SLI"})
    EXPECT_EQ(fs::status(Out() + name).permissions(),
              fs::perms::owner_read | fs::perms::owner_write)
        << name;
  ASSERT_EQ(Shown(), std::vector<unsigned>{4600});
  EXPECT_NE(ui_.shown[0].text.find(Out()), std::string::npos);
  EXPECT_EQ(ui_.shown[0].caption, "ToZUK-Windows 1.10");
  EXPECT_FALSE(AnyMarked());
  EXPECT_TRUE(Listing(root_.File("tmp")).empty());
}

// Five files sent earlier, two now: never CUSTOMER.HDR of the new order
// beside TOZUK003..005 of the old one.
TEST_F(PipelineTest, AnEarlierOrderInTheDirectoryIsReplacedOrKept) {
  struct Case {
    const char* name;
    std::optional<frontend::Answer> policy;  // none: the desktop asks
    int answer;                              // to the question, when one is asked
    bool replaced;
  };
  // The first two rows ask on the desktop. The others have a fixed policy, so no question may
  // appear and no answer is queued for them.
  for (const Case& c : {Case{"asked, No", std::nullopt, platform::kIdNo, false},
                        Case{"asked, Yes", std::nullopt, platform::kIdYes, true},
                        Case{"no one to ask", frontend::Answer::kNone, 0, false},
                        Case{"replaced", frontend::Answer::kYes, 0, true}}) {
    fs::remove_all(Out());
    fs::create_directories(Out());
    root_.Write("out/CUSTOMER.HDR", "HD01 old");
    for (int i = 1; i <= 5; ++i) root_.Write("out/TOZUK00" + std::to_string(i) + ".SLI", "old");
    root_.Write("out/notes.txt", "the customer's");
    app_.reset();
    ui_.shown.clear();
    StartWithOrder({"a.cps", "b.cps"});
    testing_support::FixedQuestions questions(app_->front);
    questions.replace_earlier = c.policy;
    questions.directory = Out();
    dispatch::DispatchContext context =
        testing_support::WithFronts(app_->dispatch, app_->front, questions);
    if (c.answer != 0) ui_.answers.push_back(c.answer);
    shell::SendMarkedFiles(*app_, context);
    std::vector<std::string> listing = Listing(Out());
    if (c.replaced) {
      // The old TOZUK003 to TOZUK005 are gone, though the new order has no files to put over them,
      // and the customer's notes.txt stays.
      EXPECT_EQ(listing, (std::vector<std::string>{"CUSTOMER.HDR", "TOZUK001.SLI", "TOZUK002.SLI",
                                                   "notes.txt"}))
          << c.name;
      EXPECT_EQ(Delivered("TOZUK002.SLI"), Slide("b.cps")) << c.name;
      EXPECT_FALSE(AnyMarked()) << c.name;
    } else {
      // Seven entries are the old header, five old slides and notes.txt: nothing was removed and
      // nothing added. The marks stay, so the order can be sent again elsewhere.
      EXPECT_EQ(listing.size(), 7u) << c.name;
      EXPECT_EQ(Delivered("CUSTOMER.HDR"), "HD01 old") << c.name;
      EXPECT_EQ(Delivered("TOZUK001.SLI"), "old") << c.name;
      EXPECT_TRUE(AnyMarked()) << c.name;
    }
    // The boxes follow from the case: the question when there is no policy, the notice that the
    // order was kept when nobody can be asked, and the delivery message after a replacement. A No
    // from the customer needs no further box.
    std::vector<unsigned> expected;
    if (!c.policy) expected.push_back(resources::kTextReplaceEarlierOrder);
    if (c.policy == frontend::Answer::kNone) expected.push_back(resources::kTextEarlierOrderKept);
    if (c.replaced) expected.push_back(4600);
    EXPECT_EQ(Shown(), expected) << c.name;
  }
}

TEST_F(PipelineTest, TheDirectoryIsStoredWithItsSeparator) {
  StartWithOrder({"a.cps"});
  std::string typed = Out();
  // Typed without the trailing slash, which must be added before the directory is stored and used.
  typed.pop_back();
  SendTo(typed);
  // A second Profile reads the settings file itself, so this proves that the directory was written
  // out and not just kept in memory.
  shell::Profile profile(app_->settings.profile_path, strings_);
  EXPECT_EQ(profile.ReadSetting("Zukora ToZUK-Windows", "DiskPath", "", 4096), Out());
  // The next dialog offers it.
  std::string offered;
  // The handler reads the field and presses nothing. The file had to be marked again first,
  // because the delivery above took its mark away.
  ui_.OnDialog("DLG_DISKPATH", [&](HeadlessWindow& dialog) {
    offered = dialog.GetText(resources::kDiskPathEdit, 4096);
  });
  orderdata::ProductMix mix;
  mix.counts[1] = 2;
  app_->files.SetMix("a.cps", mix);
  MainDialog().Press(94);
  EXPECT_EQ(offered, Out());
}

TEST_F(PipelineTest, ARemovableMediumMustBeBlank) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::string directory;
    bool accepted;
  };
  std::string stick = root_.File("stick/");
  // Makes the directory count as a removable medium. The setting holds a path, so it goes on
  // working when the directory is removed and made again for each case.
  ScopedEnvironment types("TOZUK_DRIVE_TYPES", stick + "=removable");
  // Some entries do not count against a blank medium: command.com, here in small letters,
  // lost+found and hidden names. The last case sends to a directory that is itself empty and is
  // refused all the same, because it lies on the medium.
  const Case cases[] = {
      {"empty", [] {}, stick, true},
      {"only COMMAND.COM", [&] { root_.Write("stick/command.com", "MZ"); }, stick, true},
      {"freshly formatted", [&] { fs::create_directories(stick + "lost+found"); }, stick, true},
      {"hidden entries", [&] { fs::create_directories(stick + ".Trash-0"); }, stick, true},
      {"another file", [&] { root_.Write("stick/notes.txt", "x"); }, stick, false},
      {"a subdirectory of it", [&] { fs::create_directories(stick + "sub"); }, stick + "sub/",
       false},
  };
  for (const Case& c : cases) {
    fs::remove_all(stick);
    fs::create_directories(stick);
    c.prepare();
    app_.reset();
    StartWithOrder({"a.cps"});
    SendTo(c.directory);
    if (c.accepted) {
      EXPECT_EQ(Shown(), std::vector<unsigned>{4600}) << c.name;
      EXPECT_TRUE(fs::exists(stick + "TOZUK001.SLI")) << c.name;
    } else {
      EXPECT_EQ(Shown(), std::vector<unsigned>{3362}) << c.name;
      EXPECT_FALSE(fs::exists(c.directory + "CUSTOMER.HDR")) << c.name;
    }
  }
}

// Makes the usual output directory count as a network drive, so orders get names from the id and
// sequence characters.
class NetworkDeliveryTest : public PipelineTest {
 protected:
  NetworkDeliveryTest() : types_("TOZUK_DRIVE_TYPES", root_.File("out") + "=remote") {}
  ScopedEnvironment types_;
};

TEST_F(NetworkDeliveryTest, ACompleteDeliveryIsMarkedAndAdvancesTheSequence) {
  StartWithOrder();
  app_->settings.id_chars = "ABC";
  // Chosen to show the carry: after "AZ" the last letter starts again at A and the one before it
  // moves on, giving "BA".
  app_->settings.seq_chars = "AZ";
  SendTo(Out());
  EXPECT_EQ(Listing(Out()), (std::vector<std::string>{"ABCAZ.HDR", "ABCAZ.PCI", "ABCAZ001.SLI",
                                                      "ABCAZ002.SLI", "ABCAZ003.SLI"}));
  EXPECT_EQ(Delivered("ABCAZ003.SLI"), Slide("c.cps"));
  // The closing file marks the delivery by its existence, which the listing has shown; it has no
  // contents.
  EXPECT_TRUE(Delivered("ABCAZ.PCI").empty());
  EXPECT_EQ(app_->settings.seq_chars, "BA");
  EXPECT_EQ(Shown(), std::vector<unsigned>{4600});
}

// Whichever name is taken, the header, a slide in the middle or the closing file, the directory
// ends with the earlier file alone. Copies of this order made before the clash are taken back, and
// neither the sequence nor the marks change.
TEST_F(NetworkDeliveryTest, AnExistingFileStopsTheOrderAndTakesItBack) {
  struct Case {
    const char* existing;
    std::vector<std::string> left;
  };
  for (const Case& c : {Case{"ABCAA.HDR", {"ABCAA.HDR"}}, Case{"ABCAA002.SLI", {"ABCAA002.SLI"}},
                        Case{"ABCAA.PCI", {"ABCAA.PCI"}}}) {
    fs::remove_all(Out());
    fs::create_directories(Out());
    root_.Write(std::string("out/") + c.existing, "earlier order");
    app_.reset();
    StartWithOrder();
    app_->settings.id_chars = "ABC";
    SendTo(Out());
    EXPECT_EQ(Shown(), std::vector<unsigned>{3501}) << c.existing;
    EXPECT_NE(ui_.shown[0].text.find(c.existing), std::string::npos);
    EXPECT_EQ(Listing(Out()), c.left) << c.existing;
    EXPECT_EQ(Delivered(c.existing), "earlier order");
    EXPECT_EQ(app_->settings.seq_chars, "AA");
    EXPECT_TRUE(AnyMarked());
  }
}

// An order into a directory that ends while the user works elsewhere is told
// once, before the message that ends it, with its network name if it has one.
TEST_F(NetworkDeliveryTest, AnOrderEndingElsewhereIsToldBeforeItsLastMessage) {
  using Told = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    bool network;
    const char* existing;
    Told told;
  };
  for (const Case& c : {Case{false, nullptr, {{"The order was delivered", Out()}}},
                        Case{true, nullptr, {{"Order ABCAA was delivered", Out()}}},
                        Case{true, "ABCAA002.SLI", {{"The order was not delivered", Out()}}}}) {
    fs::remove_all(Out());
    fs::create_directories(Out());
    if (c.existing != nullptr) root_.Write(std::string("out/") + c.existing, "earlier order");
    // Overrides the fixture's setting for one round. With "=fixed" the same directory takes a
    // plain local order, which has no network name to tell.
    ScopedEnvironment types("TOZUK_DRIVE_TYPES", Out() + (c.network ? "=remote" : "=fixed"));
    app_.reset();
    ui_.notifications.clear();
    ui_.boxes_before_notification.clear();
    StartWithOrder();
    app_->settings.id_chars = "ABC";
    app_->settings.seq_chars = "AA";  // the delivery before advanced the stored one
    // Tells the application that the user is working in another window, the condition for a
    // notification.
    ui_.active = false;
    SendTo(Out());
    EXPECT_EQ(ui_.notifications, c.told);
    // Holds how many boxes had been shown when each notification came: a single 0 means one
    // notification, ahead of the first box.
    EXPECT_EQ(ui_.boxes_before_notification, std::vector<size_t>{0});
    EXPECT_EQ(Shown().size(), 1u);
  }
  // Nothing while the user is here.
  ui_.notifications.clear();
  ui_.active = true;
  app_.reset();
  StartWithOrder();
  // An empty directory of its own, so that files left by the rounds above cannot stop this order.
  fs::create_directories(Out() + "again");
  SendTo(Out() + "again/");
  EXPECT_FALSE(AnyMarked());
  EXPECT_TRUE(ui_.notifications.empty());
}

TEST_F(NetworkDeliveryTest, AFailedCopyStopsTheRestAndKeepsWhatArrived) {
  StartWithOrder();
  app_->settings.id_chars = "ABC";
  int copies = 0;
  auto usual = app_->dispatch.copy_opener;
  app_->dispatch.copy_opener = [&](platform::StagedBatch& batch, const std::string& path) {
    // The header is the first copy and a.cps the second, so the third, b.cps, is the one that
    // fails.
    return ++copies == 3 ? nullptr : usual(batch, path);
  };
  SendTo(Out());
  EXPECT_EQ(Shown(), std::vector<unsigned>{4610});
  // Unlike a name that is already taken, a failed copy leaves what was copied in place. No closing
  // file is written, so the order is not marked complete, and the sequence stays where it was.
  EXPECT_EQ(Listing(Out()), (std::vector<std::string>{"ABCAA.HDR", "ABCAA001.SLI"}));
  EXPECT_EQ(copies, 3);  // the third file was not tried
  EXPECT_EQ(app_->settings.seq_chars, "AA");

  // A diskette after the refused network order uses the diskette's names.
  ScopedEnvironment types("TOZUK_DRIVE_TYPES", root_.File("disk") + "=removable");
  fs::create_directories(root_.File("disk"));
  // The usual opener is put back so that the diskette order can copy. The failed order kept its
  // marks, so the same three files go again under the diskette's names.
  app_->dispatch.copy_opener = usual;
  ui_.shown.clear();
  SendTo(root_.File("disk/"));
  EXPECT_EQ(
      Listing(root_.File("disk/")),
      (std::vector<std::string>{"CUSTOMER.HDR", "TOZUK001.SLI", "TOZUK002.SLI", "TOZUK003.SLI"}));
}

TEST_F(PipelineTest, AFullMediumLeavesNoPartialFile) {
  StartWithOrder({"a.cps", "big.cps"});
  root_.Write("slides/big.cps", std::string(300000, 'b'));
  // big.cps grew after the start, so the list is read again and the mixes are set anew.
  app_->files.RefreshFileList(true, true);
  orderdata::ProductMix mix;
  mix.counts[0] = 1;
  app_->files.SetMix("a.cps", mix);
  app_->files.SetMix("big.cps", mix);
  // Files of this process cannot grow past 100 KB: the write fails as on a
  // full disk.
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  // Ignoring SIGXFSZ matters: by default the signal ends the process, while ignored it lets the
  // write fail with an error that the program can handle.
  rlimit old_limit{};
  ::getrlimit(RLIMIT_FSIZE, &old_limit);
  rlimit limit = old_limit;
  // Only the soft limit is lowered. The hard limit stays, so that the process may raise the soft
  // one again afterwards.
  limit.rlim_cur = 100000;
  ::setrlimit(RLIMIT_FSIZE, &limit);
  SendTo(Out());
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  // The handler is put back after the limit, so that no write can meet the low limit with the
  // signal active.
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(Shown(), std::vector<unsigned>{4610});
  // The header and the 2000 bytes of a.cps fit below the limit and stay; the 300000 bytes of
  // big.cps do not, and no cut or temporary copy of it may remain.
  EXPECT_EQ(Listing(Out()), (std::vector<std::string>{"CUSTOMER.HDR", "TOZUK001.SLI"}));
}

}  // namespace
}  // namespace dispatch
