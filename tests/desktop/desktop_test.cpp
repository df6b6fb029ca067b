// The desktop program on the real Qt backend, each test in a session of its
// own (an X display under a window manager, a session bus): driven by the
// mouse and the keyboard as a user drives it, checked by what the window
// manager, the file system and the desktop's services receive.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QUrl>

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/comm_driver.h"
#include "platform/qt/qt_windowing.h"
#include "resources/dialogs.h"
#include "resources/string_table.h"
#include "shell/app/app_context.h"
#include "shell/app/startup.h"
#include "tests/support/customers.h"
#include "tests/support/fake_notifications.h"
#include "tests/support/qt_test_main.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_directory.h"
#include "tests/support/test_environment.h"

namespace {

namespace fs = std::filesystem;
constexpr int kPatience = 20000;  // ms: a loaded machine's bound, never a pace

// The button of a window labelled text (without its mnemonic's mark).
QAbstractButton* ButtonIn(QWidget* window, const QString& text) {
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
    if (button->text().remove('&') == text) return button;
  ADD_FAILURE() << "no button " << text.toStdString() << " in "
                << window->windowTitle().toStdString();
  return nullptr;
}

// Answers the modal windows the program opens, in order, from the event loop
// it waits in: each step waits for a modal window it recognises. Actions
// that end a window are queued, so that its loop returns as a click's does.
class ModalSteps {
 public:
  using Recognise = std::function<bool(QWidget*)>;
  using Act = std::function<void(QWidget*)>;

  ModalSteps() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
  }
  void Then(Recognise recognise, Act act) { steps_.push_back({recognise, act}); }
  bool done() const { return steps_.empty(); }

  static Recognise Titled(const QString& title) {
    return [title](QWidget* modal) { return modal->windowTitle() == title; };
  }
  static void Click(QWidget* window, const QString& text) {
    if (QAbstractButton* button = ButtonIn(window, text))
      QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
  }

 private:
  struct Step {
    Recognise recognise;
    Act act;
  };
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (steps_.empty() || modal == nullptr || !modal->isVisible() || modal == acted_on_) return;
    if (!steps_.front().recognise(modal)) return;
    Step step = steps_.front();
    steps_.pop_front();
    acted_on_ = modal;
    step.act(modal);
  }

  QTimer timer_;
  std::deque<Step> steps_;
  QPointer<QWidget> acted_on_;
};

class DesktopTest : public ::testing::Test {
 protected:
  DesktopTest() : environment_(testing_support::TestStartupEnvironment(root_)) {}
  ~DesktopTest() override {
    // Closed as its close box closes it: the program saves, lets go of its
    // windows and ends its message loop (run here as the program runs it,
    // so that the quit ends no loop of the next test's).
    if (!app_) return;
    Frame()->close();
    testing_support::qt_ui->RunMessageLoop();
  }

  void AddFile(const std::string& name) const { root_.Write("slides/" + name, "%!PS\nshowpage\n"); }
  void Start() {
    app_.emplace(shell::AppServices{strings_, *testing_support::qt_ui, clock_, *driver_});
    ASSERT_TRUE(shell::RunStartup(*app_, environment_, {root_.File("slides/")}));
    app_->dispatch.preflight = false;
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frame(), kPatience));
  }
  QMainWindow* Frame() {
    return qobject_cast<QMainWindow*>(testing_support::qt_ui->WidgetOf(app_->desktop.main_window));
  }
  QListWidget* List() { return Frame()->findChild<QListWidget*>(); }
  std::vector<std::string> ListedNames() {
    std::vector<std::string> names;
    for (int i = 0; i < List()->count(); ++i)
      names.push_back(List()->item(i)->text().section('\t', 0, 0).toStdString());
    return names;
  }
  QAction* MenuCommand(const QString& text) {
    for (QAction* menu : Frame()->menuBar()->actions())
      if (menu->menu() != nullptr)
        for (QAction* item : menu->menu()->actions())
          if (item->text() == text) return item;
    return nullptr;
  }
  void ClickRow(int row) {
    QRect rect = List()->visualItemRect(List()->item(row));
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, rect.center());
  }
  // Runs a program of the session and waits for its end; its output.
  static QString Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(kPatience)) << program.toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
  }

  // What a window tells the window manager it may do and draw (the Motif
  // hints that KWin, Mutter and openbox read): a close button and no
  // minimise or maximise.
  static void ExpectNoMinimiseOrMaximise(QWidget* window) {
    // "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = flags, functions, decorations, ..."
    QString hints = Run("xprop", {"-id", QString::number(window->winId()), "_MOTIF_WM_HINTS"});
    QStringList fields = hints.section('=', 1).split(',');
    ASSERT_GE(fields.size(), 3) << hints.toStdString();
    bool read_functions = false, read_decorations = false;
    unsigned functions = fields[1].trimmed().toUInt(&read_functions, 16);
    unsigned decorations = fields[2].trimmed().toUInt(&read_decorations, 16);
    ASSERT_TRUE(read_functions && read_decorations) << hints.toStdString();
    constexpr unsigned kFunctionMinimise = 0x08, kFunctionMaximise = 0x10, kFunctionClose = 0x20;
    constexpr unsigned kDecorationMinimise = 0x20, kDecorationMaximise = 0x40;
    EXPECT_EQ(functions & (kFunctionMinimise | kFunctionMaximise), 0u) << hints.toStdString();
    EXPECT_NE(functions & kFunctionClose, 0u) << hints.toStdString();
    EXPECT_EQ(decorations & (kDecorationMinimise | kDecorationMaximise), 0u) << hints.toStdString();
  }

  testing_support::TempDirectory root_;
  testing_support::ScopedEnvironment data_home_{"XDG_DATA_HOME", root_.File("share")};
  shell::StartupEnvironment environment_;
  platform::StringTable strings_{resources::StringTableEntries()};
  platform::MonotonicClock clock_;
  std::unique_ptr<platform::CommDriver> driver_ = platform::MakeSystemCommDriver();
  std::optional<shell::AppContext> app_;
  ModalSteps steps_;
};

TEST_F(DesktopTest, TheListTakesTheRoomOfAWindowMadeLarger) {
  AddFile("a.cps");
  Start();
  QSize designed = List()->size();
  Frame()->resize(900, 700);  // through the window manager, as a drag of the border
  ASSERT_TRUE(QTest::qWaitFor([&] { return Frame()->size() == QSize(900, 700); }, kPatience))
      << Frame()->width() << "x" << Frame()->height();
  EXPECT_GE(List()->width(), 800);
  EXPECT_GE(List()->height(), 450);
  // Never smaller than designed.
  Frame()->resize(200, 150);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Frame()->width() < 900; }, kPatience));
  EXPECT_EQ(List()->size(), designed);
}

TEST_F(DesktopTest, ANameTooWideForItsColumnShowsWholeWhereThePointerRests) {
  const std::string name = "Quarterly results for the board meeting of December 2026.cps";
  ASSERT_EQ(name.size(), 60u);
  AddFile(name);
  AddFile("short.cps");
  Start();
  auto tool_tip_at = [&](int row) {
    QToolTip::hideText();
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, kPatience));
    QTest::mouseMove(List()->viewport(), List()->visualItemRect(List()->item(row)).center());
    // A row without a tool tip shows none in a generous while.
    static_cast<void>(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 2000));
    return QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string();
  };
  int row = ListedNames().front() == name ? 0 : 1;
  EXPECT_EQ(tool_tip_at(row), name);
  EXPECT_EQ(tool_tip_at(1 - row), "");  // a whole name needs none
}

// The Delete key; the question, a message box, is a dialog as the others.
TEST_F(DesktopTest, DeleteMovesTheFileToTheTrashAfterSayingSo) {
  AddFile("old.cps");
  AddFile("keep.cps");
  Start();
  int row = ListedNames().front() == "old.cps" ? 0 : 1;
  ClickRow(row);
  ASSERT_EQ(List()->selectedItems().size(), 1);
  QString question;
  steps_.Then([](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; },
              [&](QWidget* modal) {
                question = qobject_cast<QMessageBox*>(modal)->text();
                ExpectNoMinimiseOrMaximise(modal);
                ModalSteps::Click(modal, "OK");
              });
  QTest::keyClick(List(), Qt::Key_Delete);
  ASSERT_TRUE(steps_.done());
  EXPECT_TRUE(question.contains("Trash")) << question.toStdString();
  std::string trash = root_.File("share/Trash/");
  EXPECT_TRUE(fs::exists(trash + "files/old.cps"));
  EXPECT_NE(
      root_.Read("share/Trash/info/old.cps.trashinfo").find("Path=" + root_.File("slides/old.cps")),
      std::string::npos);
  EXPECT_FALSE(fs::exists(root_.File("slides/old.cps")));
  EXPECT_EQ(ListedNames(), std::vector<std::string>{"keep.cps"});
}

TEST_F(DesktopTest, BrowseInSwitchDirectoryOpensTheFileChooserAndListsTheChosenDirectory) {
  AddFile("a.cps");
  fs::create_directories(root_.File("other"));
  root_.Write("other/b.cps", "%!PS\n");
  root_.Write("other/c.cps", "%!PS\n");
  Start();
  bool chooser = false;
  steps_.Then(ModalSteps::Titled("Switch Directory"),
              [](QWidget* modal) { ModalSteps::Click(modal, "Browse..."); });
  steps_.Then([](QWidget* modal) { return qobject_cast<QFileDialog*>(modal) != nullptr; },
              [&](QWidget* modal) {
                chooser = true;
                auto* dialog = qobject_cast<QFileDialog*>(modal);
                dialog->setDirectory(QString::fromStdString(root_.File("other")));
                QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
              });
  QAction* command = MenuCommand("&Switch Directories...");
  ASSERT_NE(command, nullptr);
  command->trigger();
  ASSERT_TRUE(steps_.done());
  EXPECT_TRUE(chooser);
  EXPECT_EQ(app_->settings.current_directory, root_.File("other/"));
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"b.cps", "c.cps"}));
}

// A dialog asks the window manager for no minimise or maximise and opens
// over the middle of the main window, wherever that is.
TEST_F(DesktopTest, ADialogAsksForNoMinimiseOrMaximiseAndOpensOverTheMainWindow) {
  Start();
  Frame()->move(40, 60);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Frame()->geometry().topLeft().x() < 100; }, kPatience));
  QPoint offset(999, 999);
  steps_.Then(ModalSteps::Titled("Switch File Type"), [&](QWidget* modal) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(modal, kPatience));
    ExpectNoMinimiseOrMaximise(modal);
    offset = modal->geometry().center() - Frame()->geometry().center();
    ModalSteps::Click(modal, "Cancel");
  });
  MenuCommand("Switch &File Type...")->trigger();
  ASSERT_TRUE(steps_.done());
  EXPECT_LE(std::abs(offset.x()), 16) << offset.x();
  EXPECT_LE(std::abs(offset.y()), 16) << offset.y();
}

// A file that appears in the listed directory shows up while the window is
// open; files dropped from a file manager list their directory, selected.
TEST_F(DesktopTest, AFileThatAppearsIsListedAndDroppedFilesAreSelected) {
  AddFile("a.cps");
  Start();
  AddFile("b.cps");
  ASSERT_TRUE(QTest::qWaitFor([&] { return List()->count() == 2; }, kPatience)) << List()->count();
  fs::create_directories(root_.File("other"));
  root_.Write("other/x.cps", "%!PS\nshowpage\n");
  root_.Write("other/y.cps", "%!PS\nshowpage\n");
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(root_.File("other/y.cps")))});
  QPoint centre = Frame()->rect().center();
  QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Frame(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Frame(), &drop);
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"x.cps", "y.cps"}));
  ASSERT_EQ(List()->selectedItems().size(), 1);
  EXPECT_EQ(List()->selectedItems()[0]->text().section('\t', 0, 0), "y.cps");
}

// A job printed to the bureau's queue while the window lists the print
// directory: shown at once, selected, and told by the desktop's
// notifications (a service of the test's own).
TEST_F(DesktopTest, APrintedJobShowsAtOnceAndIsTold) {
  testing_support::FakeNotifications service;
  ASSERT_TRUE(service.Register());
  testing_support::ScopedEnvironment home("HOME", root_.File(""));
  fs::create_directories(root_.File("config/tozuk"));
  root_.Write("config/tozuk/TOZUK.INI",
              "[Zukora ToZUK-Windows]\nPrintDirectory=" + root_.File("slides/") + "\n");
  AddFile("a.cps");
  Start();
  AddFile("Quarterly review.cps");  // as the queue's backend leaves it
  ASSERT_TRUE(QTest::qWaitFor([&] { return List()->count() == 2; }, kPatience));
  ASSERT_EQ(List()->selectedItems().size(), 1);
  EXPECT_EQ(List()->selectedItems()[0]->text().section('\t', 0, 0), "Quarterly review.cps");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !service.received.empty(); }, kPatience));
  EXPECT_EQ(service.received[0][3].toString(), "Quarterly review is ready to send");
  service.Unregister();
}

// The main window and a dialog open on the platform the session offers
// (a Wayland session's own, without X: TOZUK_EXPECTED_PLATFORM=wayland),
// shown and answered there.
TEST_F(DesktopTest, TheWindowAndADialogOpenOnTheSessionsOwnPlatform) {
  QString expected = qEnvironmentVariable("TOZUK_EXPECTED_PLATFORM", "xcb");
  EXPECT_EQ(QGuiApplication::platformName().toStdString(), expected.toStdString());
  Start();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Frame(), kPatience));
  bool shown = false;
  steps_.Then(ModalSteps::Titled("Switch File Type"), [&](QWidget* modal) {
    shown = QTest::qWaitForWindowExposed(modal, kPatience);
    ModalSteps::Click(modal, "Cancel");
  });
  MenuCommand("Switch &File Type...")->trigger();
  ASSERT_TRUE(steps_.done());
  EXPECT_TRUE(shown);
}

// Orders that end while the user works in another program (a window that
// takes the keyboard, as an editor does), told to a notification service of
// the test's own.
class OrderElsewhereTest : public DesktopTest {
 protected:
  OrderElsewhereTest() {
    EXPECT_TRUE(service_.Register());
    elsewhere_.start("xmessage", {"-name", "elsewhere", "-title", "elsewhere", "-xrm",
                                  "*input: True", "another program"});
  }
  ~OrderElsewhereTest() override {
    elsewhere_.kill();
    elsewhere_.waitForFinished();
    service_.Unregister();
  }

  void MarkForOrder(const std::string& name) {
    app_->settings.use_compression = false;
    orderdata::ProductMix mix;
    mix.counts[0] = 1;
    ASSERT_TRUE(app_->files.SetMix(name, mix));
  }
  static void TurnToTheOtherProgram() {
    Run("xdotool", {"search", "--sync", "--name", "elsewhere", "windowactivate", "--sync"});
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() == nullptr; }, kPatience));
  }
  // The last message of the order, once it shows: how many notifications
  // had come by then, and its OK pressed.
  void AtTheLastMessage(ModalSteps::Recognise recognise, size_t& told_before) {
    steps_.Then(recognise, [&told_before, this](QWidget* modal) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return !service_.received.empty(); }, kPatience));
      told_before = service_.received.size();
      ModalSteps::Click(modal, "OK");
    });
  }

  testing_support::FakeNotifications service_;
  QProcess elsewhere_;
};

// An order into a directory: one notification, and the window asks for
// attention.
TEST_F(OrderElsewhereTest, ADirectoryOrderIsToldAndTheWindowAsksForAttention) {
  AddFile("a.cps");
  fs::create_directories(root_.File("out"));
  Start();
  app_->customer = testing_support::DirectCustomer();
  app_->customer.order.SendViaDiskette = true;
  MarkForOrder("a.cps");
  // Every change of the main window's state as the window manager keeps it,
  // from its present one on.
  QProcess window_states;
  window_states.start("xprop", {"-spy", "-id", QString::number(Frame()->winId()), "_NET_WM_STATE"});
  ASSERT_TRUE(window_states.waitForReadyRead(kPatience));
  QByteArray states = window_states.readAllStandardOutput();
  // The user turns away while the order is copied.
  app_->dispatch.copy_opener = [turned = false](platform::StagedBatch& batch,
                                                const std::string& path) mutable {
    if (!std::exchange(turned, true)) TurnToTheOtherProgram();
    return batch.Open(path);
  };
  steps_.Then(ModalSteps::Titled("Output Directory"), [&](QWidget* modal) {
    modal->findChild<QLineEdit*>()->setText(QString::fromStdString(root_.File("out")));
    ModalSteps::Click(modal, "OK");
  });
  size_t told_before_message = 99;
  AtTheLastMessage([](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; },
                   told_before_message);
  QTest::mouseClick(ButtonIn(Frame(), "Send"), Qt::LeftButton);
  ASSERT_TRUE(steps_.done());
  EXPECT_TRUE(fs::exists(root_.File("out/TOZUK001.SLI")));
  ASSERT_EQ(told_before_message, 1u);
  EXPECT_EQ(service_.received.front()[3].toString(), "The order was delivered");
  EXPECT_EQ(service_.received.front()[4].toString().toStdString(), root_.File("out/"));
  // The window manager marked the window (the mark goes when the window is
  // active again, as the message may make it).
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        window_states.waitForReadyRead(10);
        states += window_states.readAllStandardOutput();
        return states.contains("DEMANDS_ATTENTION");
      },
      kPatience))
      << states.toStdString();
  window_states.kill();
  window_states.waitForFinished();
}

// A modem order to the bureau simulator (a pseudo-terminal, the real Kermit
// server): one notification with the order number the host gave, before the
// summary shows.
TEST_F(OrderElsewhereTest, AModemOrderIsToldWithItsNumberBeforeItsSummary) {
  Run(TOZUK_MODEM_PROFILE, {QString::fromStdString(root_.File("config/tozuk")),
                            QString::fromStdString(root_.File("modem")), "19200", "S3cr3t"});
  fs::create_directories(root_.File("orders"));
  QProcess bureau;
  bureau.start(TOZUK_ZUKHOST,
               {"--link", QString::fromStdString(root_.File("modem")), "--orders",
                QString::fromStdString(root_.File("orders")), "--password", "S3cr3t"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(root_.File("modem")); }, kPatience));
  AddFile("a.cps");
  Start();
  MarkForOrder("a.cps");
  // The user turns away once the order shows its status.
  QTimer turn_away;
  turn_away.setInterval(10);
  QObject::connect(&turn_away, &QTimer::timeout, [&] {
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window->isVisible() && window->windowTitle() == "Send Status") {
        turn_away.stop();
        TurnToTheOtherProgram();
      }
  });
  turn_away.start();
  size_t told_before_summary = 99;
  AtTheLastMessage(ModalSteps::Titled("Transmission Summary"), told_before_summary);
  QTest::mouseClick(ButtonIn(Frame(), "Send"), Qt::LeftButton);
  ASSERT_TRUE(steps_.done());
  EXPECT_FALSE(turn_away.isActive());
  EXPECT_EQ(root_.Read("orders/12345/12345001.SLI"), root_.Read("slides/a.cps"));
  EXPECT_TRUE(fs::exists(root_.File("orders/12345/12345.END")));
  ASSERT_EQ(told_before_summary, 1u);
  EXPECT_EQ(service_.received.front()[3].toString(), "Order 12345 was delivered");
  EXPECT_EQ(service_.received.front()[4].toString(), "Zukora Demo Center (5550100)");
  bureau.kill();
  bureau.waitForFinished();
}

}  // namespace
