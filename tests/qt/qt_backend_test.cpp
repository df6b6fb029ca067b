// The Qt backend on the offscreen platform: templates become widgets with
// their ids and texts, and clicks and keys reach the procedures.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/qt/qt_painter.h"
#include "platform/qt/qt_widgets.h"
#include "platform/qt/qt_windowing.h"
#include "resources/control_ids.h"
#include "resources/dialogs.h"
#include "tests/support/qt_test_main.h"

namespace platform {
namespace {

// A reference to the pointer, not a copy of it: each test uses whatever the pointer holds when the
// test runs, not what it held when this file's statics were set up.
QtWindowing*& ui = testing_support::qt_ui;

// Keeps a copy of each message a window sends and answers 0. The procedure holds a pointer to this
// object, so it must outlive the window: the tests declare it first and destroy the window before
// it goes out of scope.
struct Recorded {
  std::vector<Message> messages;
  Procedure AsProcedure() {
    return [this](Window&, const Message& message) -> intptr_t {
      messages.push_back(message);
      return 0;
    };
  }
  // Looks through everything recorded since the last clear, at command messages alone. It tells
  // neither how often nor in what order they came, so a test that repeats an action clears
  // messages first.
  bool Saw(int id, int notification) const {
    for (const Message& message : messages)
      if (message.kind == MessageKind::kCommand && message.id == id &&
          message.notification == notification)
        return true;
    return false;
  }
};

// The dialog as a window of its own (a child dialog too), its messages
// recorded.
Window* BuiltAlone(const DialogTemplate& dialog, Recorded& recorded) {
  // The flag is changed on a copy, so the caller's template still says whether the dialog is a
  // child.
  DialogTemplate standalone = dialog;
  standalone.child = false;
  return ui->CreateModelessDialog(standalone, recorded.AsProcedure(), 0);
}

TEST(QtBackendTest, EveryTemplateBuildsWithItsControlsAndTexts) {
  for (const DialogTemplate& dialog : resources::AllDialogs()) {
    SCOPED_TRACE(dialog.name);
    Recorded recorded;
    Window* window = BuiltAlone(dialog, recorded);
    ASSERT_NE(window, nullptr);
    // Stops here when nothing was recorded, since front() on an empty vector is undefined.
    ASSERT_FALSE(recorded.messages.empty());
    EXPECT_EQ(recorded.messages.front().kind, MessageKind::kInitDialog);
    QWidget* widget = ui->WidgetOf(window->handle());
    EXPECT_EQ(widget->windowTitle().toStdString(), dialog.caption);
    // A dialog offers no minimise or maximise to the window manager.
    Qt::WindowFlags flags = widget->windowFlags();
    // Without this hint Qt adds its default title bar buttons itself, whatever the two flags below
    // say.
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint) ||
                 flags.testFlag(Qt::WindowMinimizeButtonHint));
    // One direct child for each control, those with id -1 included: a helper widget put straight
    // into the dialog would break the count.
    EXPECT_EQ(widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(),
              static_cast<qsizetype>(dialog.controls.size()));
    for (const ControlTemplate& control : dialog.controls) {
      // Controls with id -1 cannot be looked up by id. They are still counted above and measured
      // below.
      if (control.id == -1) continue;
      EXPECT_TRUE(window->HasControl(control.id)) << control.id;
      if (control.kind != ControlKind::kListBox && control.kind != ControlKind::kEdit) {
        EXPECT_EQ(window->GetText(control.id, 256), control.text) << control.id;
      }
    }
    for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      EXPECT_TRUE(widget->rect().contains(child->geometry().topLeft()));
      EXPECT_GT(child->width(), 0);
    }
    ui->DestroyWindow(window);
  }
}

// Every dialog as a screen reader takes it (the accessible tree the desktop's
// AT-SPI bridge reads): each field named by its own label and no two alike,
// radio buttons as radio buttons, and Tab reaching every control in reading
// order, a radio group once, and leaving a multi-line field.
TEST(QtBackendTest, EveryDialogAsAScreenReaderAndTheKeyboardTakeIt) {
  struct Named {
    const char* dialog;
    int id;
    const char* name;
  };
  // Exact names for a few fields. The loop over the controls asks only that a name is there and
  // unlike the others in its dialog, which a field named by the wrong label would pass too.
  const Named names[] = {
      {"DLG_MAIN", resources::kFileListBox, "Presentation files"},
      {"DLG_MIXINST", resources::kFirstCount, "Slides"},
      {"DLG_MIXINST", resources::kFirstCount + 1, "Transparencies"},
      {"DLG_MIXINST", resources::kFirstCount + 6, "Option 3"},
      {"DLG_BILLINFO", resources::kBillingCompany, "Company"},
      {"DLG_BILLINFO", resources::kBillingStreet2, "Street Address, line 2"},
      {"DLG_BILLINFO", resources::kBillingZip, "Zip"},
      {"DLG_ORDERINST", resources::kRushCode, "Rush Confirmation Code"},
  };
  // A widget without an accessible interface gives an empty name, which the check below reports as
  // a missing name instead of the test crashing.
  auto name_of = [](QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name).toStdString() : std::string();
  };
  for (const DialogTemplate& dialog : resources::AllDialogs()) {
    SCOPED_TRACE(dialog.name);
    Recorded recorded;
    Window* window = BuiltAlone(dialog, recorded);
    ASSERT_NE(window, nullptr);
    QWidget* frame = ui->WidgetOf(window->handle());
    frame->show();
    // The keys further down need a shown window: a widget that is not visible does not take the
    // focus at once.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    std::vector<QWidget*> widgets(dialog.controls.size());
    for (QWidget* child : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      // Each widget is put at its template position by this property, so the order in which Qt
      // lists the children does not matter. The bound is checked before the write.
      size_t index = child->property("template_index").toUInt();
      ASSERT_LT(index, widgets.size());
      widgets[index] = child;
    }
    std::vector<std::string> seen;
    std::vector<QWidget*> stops;  // the Tab stops in the template's (reading) order
    for (size_t k = 0; k < widgets.size(); ++k) {
      const ControlTemplate& control = dialog.controls[k];
      QWidget* widget = widgets[k];
      if (control.kind == ControlKind::kRadioButton) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        EXPECT_EQ(accessible->role(), QAccessible::RadioButton) << control.text;
      }
      // Edits and list boxes have no caption of their own to be read out, so their names have to
      // come from elsewhere.
      if (control.kind == ControlKind::kEdit || control.kind == ControlKind::kListBox) {
        std::string name = name_of(widget);
        EXPECT_FALSE(name.empty()) << "control " << control.id << " has no name";
        // Counted before the name is added, so the field does not find itself. The list starts
        // afresh with each dialog: the same name in two dialogs is no clash.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), name), 0) << name << " twice";
        seen.push_back(name);
      }
      // A stop is expected only where the template asks for one and Qt lets Tab go there. Tab
      // passes over a disabled widget, so listing one would make the comparison below fail.
      if ((control.style & kStyleTabStop) && widget->isEnabled() &&
          (widget->focusPolicy() & Qt::TabFocus))
        stops.push_back(widget);
    }
    for (const Named& named : names) {
      if (dialog.name != named.dialog) continue;
      auto control = std::find_if(dialog.controls.begin(), dialog.controls.end(),
                                  [&](const ControlTemplate& c) { return c.id == named.id; });
      ASSERT_NE(control, dialog.controls.end()) << named.id;
      // The control's offset in the template is also its index in widgets, which was filled by
      // template position.
      EXPECT_EQ(name_of(widgets[static_cast<size_t>(control - dialog.controls.begin())]),
                named.name);
    }
    // front() below needs at least one stop. The window is destroyed here as well, since continue
    // skips the call at the end of the loop.
    if (stops.empty()) {
      ui->DestroyWindow(window);
      continue;
    }
    // Tab from the first stop visits each one in turn and comes back.
    stops.front()->setFocus(Qt::TabFocusReason);
    // Starts with the first stop, and each key press adds one more. Three stops A, B, C give A, B,
    // C, A, which is why the first stop is added again at the end of expected.
    std::vector<QWidget*> visited{frame->focusWidget()};
    for (size_t k = 0; k < stops.size(); ++k) {
      // The key goes to the widget that has the focus now, so a control that keeps Tab for itself
      // shows up as the same widget visited twice.
      QTest::keyClick(frame->focusWidget(), Qt::Key_Tab);
      visited.push_back(frame->focusWidget());
    }
    std::vector<QWidget*> expected = stops;
    expected.push_back(stops.front());
    EXPECT_EQ(visited, expected) << "the Tab order differs from the reading order";
    // By default a QPlainTextEdit writes a tab and keeps the focus, so the backend has to turn
    // this off for each multi-line field.
    for (QPlainTextEdit* text : frame->findChildren<QPlainTextEdit*>())
      EXPECT_FALSE(text->toPlainText().contains('\t')) << "Tab wrote into a multi-line field";
    ui->DestroyWindow(window);
  }
}

// Within a radio group the arrow keys move and choose, as a click does (the
// procedure hears it); Ctrl+Tab puts a tab into a multi-line field.
TEST(QtBackendTest, ArrowsMoveWithinARadioGroupAndCtrlTabWritesATab) {
  Recorded recorded;
  Window* window =
      ui->CreateModelessDialog(*resources::FindDialog("DLG_ORDERINST"), recorded.AsProcedure(), 0);
  QWidget* frame = ui->WidgetOf(window->handle());
  frame->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
  // Gives the group a known start: Down must move the choice from here to the next button.
  window->SetChecked(resources::kCourier, true);
  QAbstractButton* courier = nullptr;
  // Qt's text() keeps the mnemonic's ampersand, so the comparison needs it too.
  for (QAbstractButton* button : frame->findChildren<QAbstractButton*>())
    if (button->text() == "&Courier") courier = button;
  ASSERT_NE(courier, nullptr);
  courier->setFocus(Qt::TabFocusReason);
  QTest::keyClick(courier, Qt::Key_Down);
  // The next button of the group is also the next control in the template, so its index is one
  // higher.
  EXPECT_EQ(frame->focusWidget()->property("template_index"),
            courier->property("template_index").toInt() + 1);
  EXPECT_TRUE(window->IsChecked(resources::kMail));
  EXPECT_FALSE(window->IsChecked(resources::kCourier));
  EXPECT_TRUE(recorded.Saw(resources::kMail, kButtonClicked));
  // The procedure may leave a group with none checked.
  window->SetChecked(resources::kMail, false);
  // A button in one of Qt's exclusive groups ignores setChecked(false) while it is the checked
  // one, so passing the call straight on to such a group would leave kMail checked.
  EXPECT_FALSE(window->IsChecked(resources::kMail));

  auto* services = frame->findChild<QPlainTextEdit*>();
  ASSERT_NE(services, nullptr);
  services->setFocus();
  QTest::keyClick(services, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(services->toPlainText(), "\t");
  // Plain Tab would have moved on; with Ctrl the focus stays in the field.
  EXPECT_EQ(frame->focusWidget(), services);
  ui->DestroyWindow(window);
}

TEST(QtBackendTest, AClickAndKeysReachTheProcedure) {
  Recorded recorded;
  DialogTemplate dialog = *resources::FindDialog("DLG_FILETYPE");
  Window* window = ui->CreateModelessDialog(dialog, recorded.AsProcedure(), 0);
  QWidget* widget = ui->WidgetOf(window->handle());
  widget->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));

  auto buttons = widget->findChildren<QAbstractButton*>();
  QAbstractButton* cancel = nullptr;
  for (QAbstractButton* button : buttons)
    if (button->text() == "Cancel") cancel = button;
  ASSERT_NE(cancel, nullptr);
  // Cancel has id 2, and Escape, sent to the dialog and not to the button, must give the same
  // command.
  QTest::mouseClick(cancel, Qt::LeftButton);
  EXPECT_TRUE(recorded.Saw(2, kButtonClicked));

  // Drops the click's command, which would otherwise satisfy the Escape check by itself. The clear
  // before the second Return does the same for command 1.
  recorded.messages.clear();
  QTest::keyClick(widget, Qt::Key_Escape);
  EXPECT_TRUE(recorded.Saw(2, kButtonClicked));
  auto* edit = widget->findChild<QLineEdit*>();
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_TRUE(recorded.Saw(1, kButtonClicked));  // the default button

  // Without a default button Enter is OK.
  window->SetButtonDefaultStyle(1, false);
  window->SetDefaultButton(0);
  recorded.messages.clear();
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_TRUE(recorded.Saw(1, kButtonClicked));

  // The filter returns the character to insert, and 0 drops it: typing "axb" leaves "ab".
  window->SetCharFilter(932, [](uint16_t c) -> uint16_t { return c == 'x' ? 0 : c; });
  edit->setFocus();
  QTest::keyClicks(edit, "axb");
  EXPECT_EQ(window->GetText(932, 80), "ab");
  EXPECT_TRUE(recorded.Saw(932, kEditChange));
  ui->DestroyWindow(window);
}

TEST(QtBackendTest, EditLimitsCountCharactersAndHoldInMultiLineEdits) {
  Recorded recorded;
  Window* window =
      ui->CreateModelessDialog(*resources::FindDialog("DLG_ORDERINST"), recorded.AsProcedure(), 0);
  window->SetTextLimit(815, 5);
  // Six characters of two bytes each against a limit of 5: five stay, which is ten bytes. The
  // limit holds for text the program sets, not only for typing.
  window->SetText(815, "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9");
  EXPECT_EQ(window->GetText(815, 100), "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9");
  EXPECT_EQ(window->GetText(815, 3), "\xc3\xa9\xc3\xa9");  // a buffer of 3 holds 2

  // A line break counts as two characters, as it is read back. "abcdefgh" and a break make 8 + 2 =
  // 10, so "ij" is cut. After "abcdefghi" the break would make 11, so it goes, and the "j" behind
  // it too, although one place is left.
  window->SetTextLimit(814, 10);
  // Found by its type, but read below as control 814: the test relies on both being the same
  // field.
  auto* services = ui->WidgetOf(window->handle())->findChild<QPlainTextEdit*>();
  ASSERT_NE(services, nullptr);
  struct Case {
    const char* typed;
    const char* kept;  // as read, line breaks as CR LF
  };
  for (const Case& c : {Case{"abcdefghijklmnop", "abcdefghij"},
                        Case{"abcdefgh\nij", "abcdefgh\r\n"}, Case{"abcdefghi\nj", "abcdefghi"},
                        Case{"abcdefghi\xc3\xa9\xc3\xa9", "abcdefghi\xc3\xa9"}}) {
    services->clear();
    // Inserted in one piece and past the Window interface, so the limit must hold for any change
    // of the text, not just for single key presses.
    services->insertPlainText(QString::fromUtf8(c.typed));
    EXPECT_EQ(window->GetText(814, 400), c.kept) << c.typed;
  }
  ui->DestroyWindow(window);
}

TEST(QtBackendTest, AnExceptionInAProcedureStopsAtTheBoundary) {
  int calls = 0;
  // Throws only for command 2, so building and showing the dialog work as usual and each Escape
  // raises one exception.
  Procedure throwing = [&calls](Window&, const Message& message) -> intptr_t {
    if (message.kind == MessageKind::kCommand && message.id == 2) {
      ++calls;
      std::vector<int>().at(3);  // out_of_range, as a slip in a procedure would throw
    }
    return 0;
  };
  Window* window = ui->CreateModelessDialog(*resources::FindDialog("DLG_FILETYPE"), throwing, 0);
  QWidget* widget = ui->WidgetOf(window->handle());
  widget->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
  // The error box must not wait for an answer. Nobody closes it here, so a box with its own event
  // loop would keep the first keyClick from returning.
  for (int press = 0; press < 2; ++press) QTest::keyClick(widget, Qt::Key_Escape);
  EXPECT_EQ(calls, 2);  // the program went on after the first
  QWidget* box = nullptr;
  // The box is found by its object name among all top-level windows. Hidden ones are passed over.
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->objectName() == "InternalError" && top->isVisible()) box = top;
  ASSERT_NE(box, nullptr);
  // The box shows the exception's own text, in which the standard library names vector.
  EXPECT_NE(qobject_cast<QMessageBox*>(box)->text().indexOf("vector"), -1);
  // Two exceptions were raised, so more than one box may be open. All are closed, or they would
  // stay in the way of later tests.
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->objectName() == "InternalError") top->close();
  ui->DestroyWindow(window);
}

// The first copy serves a second from such a task, whatever the user is doing.
TEST(QtBackendTest, BackgroundTasksRunInModalDialogsAndWaits) {
  int runs = 0;
  // The task writes to a local variable, so it must be stopped before the test returns.
  BackgroundTask task = ui->AddBackgroundTask([&runs] { ++runs; });
  // RunModalDialog returns only once the dialog has ended, so the dialog ends itself: the timer
  // set at its start fires after 450 ms, inside the modal loop, and the 7 given to End is the
  // call's result.
  Procedure ending_later = [](Window& dialog, const Message& message) -> intptr_t {
    if (message.kind == MessageKind::kInitDialog)
      QTimer::singleShot(450, [&dialog] { dialog.End(7); });
    return 0;
  };
  EXPECT_EQ(ui->RunModalDialog(*resources::FindDialog("DLG_FILETYPE"), ending_later, 0), 7);
  // At least three runs within those 450 ms, so the task may not be put off until the dialog
  // closes. These are lower bounds; more runs do no harm.
  EXPECT_GE(runs, 3);
  int before = runs;
  // The same outside a modal dialog: the waits for input have to run the task as well.
  for (int wait = 0; wait < 8; ++wait) ui->WaitForInput(50);
  EXPECT_GE(runs, before + 2);
  task.Stop();
  before = runs;
  for (int wait = 0; wait < 4; ++wait) ui->WaitForInput(50);
  EXPECT_EQ(runs, before);  // a stopped task runs no more
}

TEST(QtBackendTest, AskedFontWidthsStayReadable) {
  // Text can be measured on an image, so no window is needed.
  QImage image(400, 100, QImage::Format_RGB32);
  QPainter qpainter(&image);
  QtPainter painter(qpainter);
  const std::string line = "Copyright (C) 2026 the ToZUK developers";
  painter.SelectFont(FontSpec{"Helvetica", 13, 0, 400});
  // The width with 0 in the font's width field is the measure for the narrow font below.
  int natural = painter.TextExtent(line).width;
  painter.SelectFont(FontSpec{"Helvetica", 13, 2, 400});  // the About box's small font
  // At least 70 % of the natural width, in whole numbers: from a natural 300 the narrow line may
  // shrink to 210 and no further.
  EXPECT_GE(painter.TextExtent(line).width * 100, natural * 70);
}

TEST(QtBackendTest, ADisabledMainWindowLeavesItsStatusWindowUsable) {
  Recorded main_procedure, status_procedure;
  Window* main = ui->CreateMainWindow(MainWindowTemplate{"main", resources::MainMenu(), {}, {}},
                                      main_procedure.AsProcedure());
  // The status window is given the main window as its owner. In Qt, disabling a widget disables
  // its children too, so the backend must keep this window out of that.
  Window* status = ui->CreateModelessDialog(*resources::FindDialog("DLG_SENDSTAT"),
                                            status_procedure.AsProcedure(), main->handle());
  main->EnableWindow(false);
  EXPECT_FALSE(main->IsWindowEnabled());
  QWidget* status_widget = ui->WidgetOf(status->handle());
  QAbstractButton* cancel = nullptr;
  for (QAbstractButton* button : status_widget->findChildren<QAbstractButton*>())
    if (button->text() == "Cancel") cancel = button;
  ASSERT_NE(cancel, nullptr);
  EXPECT_TRUE(cancel->isEnabled());  // enabled in fact, its ancestors included
  EXPECT_FALSE(ui->WidgetOf(main->handle())->findChild<QMenuBar*>()->isEnabled());
  main->EnableWindow(true);
  // The owned window goes first, while its owner still exists.
  ui->DestroyWindow(status);
  ui->DestroyWindow(main);
}

TEST(QtBackendTest, ListRowsSelectionAndNotifications) {
  Recorded recorded;
  Window* window =
      ui->CreateModelessDialog(*resources::FindDialog("DLG_SWITCH"), recorded.AsProcedure(), 0);
  // Added out of order. The rows become a, b, c, so the row numbers below are places in the sorted
  // list, not in the order of adding.
  for (const char* row : {"b", "a", "c"}) window->ListAdd(203, row);
  EXPECT_EQ(window->ListText(203, 0), "a");  // a sorted list
  recorded.messages.clear();
  window->ListSetSelected(203, 1, true);
  EXPECT_TRUE(window->ListIsSelected(203, 1));
  EXPECT_FALSE(recorded.Saw(203, kListSelectionChange));  // the program's own change

  auto* list = ui->WidgetOf(window->handle())->findChild<QListWidget*>();
  // Called on the Qt widget, past the Window interface, so the change counts as the user's and
  // must be reported.
  list->setCurrentRow(2);  // as the user's click does
  EXPECT_TRUE(recorded.Saw(203, kListSelectionChange));
  ui->DestroyWindow(window);
}

TEST(QtBackendTest, MainWindowMenuAcceleratorAndMinimumSize) {
  Recorded recorded;
  MainWindowTemplate main_template{"ToZUK-Windows 1.10", resources::MainMenu(),
                                   resources::ParentWindowAccel()};
  Window* main = ui->CreateMainWindow(main_template, recorded.AsProcedure());
  auto* frame = qobject_cast<QMainWindow*>(ui->WidgetOf(main->handle()));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->menuBar()->actions().size(),
            static_cast<qsizetype>(resources::MainMenu().size()));
  main->EnableMenuItem(102, false);
  EXPECT_FALSE(main->IsMenuItemEnabled(102));
  frame->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
  // The two keys differ in their notification: the command from F1 carries 1, the one from Delete
  // carries 0.
  QTest::keyClick(frame, Qt::Key_F1);
  EXPECT_TRUE(recorded.Saw(107, 1));
  // Del gives Delete only while the item is enabled.
  frame->activateWindow();
  // Qt's shortcuts work only in the active window. Without this wait the next check could pass
  // just because the key went nowhere.
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
  QTest::keyClick(frame, Qt::Key_Delete);
  EXPECT_FALSE(recorded.Saw(102, 0));
  main->EnableMenuItem(102, true);
  QTest::keyClick(frame, Qt::Key_Delete);
  EXPECT_TRUE(recorded.Saw(102, 0));

  Recorded dialog_recorded;
  Window* dialog = ui->CreateModelessDialog(*resources::FindDialog("DLG_MAIN"),
                                            dialog_recorded.AsProcedure(), main->handle());
  // DLG_MAIN is placed inside the main window's central widget instead of standing as a window of
  // its own.
  EXPECT_EQ(ui->WidgetOf(dialog->handle())->parentWidget(), frame->centralWidget());
  ui->DestroyWindow(dialog);
  ui->DestroyWindow(main);
}

// A dialog resized in its window: the controls follow their anchors.
TEST(QtBackendTest, AResizedDialogsControlsFollowTheirAnchors) {
  Recorded recorded;
  Window* dialog =
      ui->CreateModelessDialog(*resources::FindDialog("DLG_MAIN"), recorded.AsProcedure(), 0);
  Rect list = dialog->ControlBounds(resources::kFileListBox);
  Rect send = dialog->ControlBounds(resources::kSendButton);
  Rect mix = dialog->ControlBounds(resources::kMixButton);
  Size size = dialog->ClientSize();
  // The two amounts differ, so a mix-up of width and height would show. The list box grows by
  // both, Send moves by both, and Mix keeps its left edge.
  dialog->ResizeClient(size.width + 400, size.height + 300);
  EXPECT_EQ(dialog->ControlBounds(resources::kFileListBox).Width(), list.Width() + 400);
  EXPECT_EQ(dialog->ControlBounds(resources::kFileListBox).Height(), list.Height() + 300);
  EXPECT_EQ(dialog->ControlBounds(resources::kSendButton).left, send.left + 400);
  EXPECT_EQ(dialog->ControlBounds(resources::kSendButton).top, send.top + 300);
  EXPECT_EQ(dialog->ControlBounds(resources::kMixButton).left, mix.left);
  ui->DestroyWindow(dialog);
}

// A name wider than its column is cut there with its extension kept and read
// whole in the row's tool tip; a wider window gives the column the room.
TEST(QtBackendTest, ANameCutToItsColumnKeepsItsExtensionAndShowsWhole) {
  const QString name = "Quarterly results for the board meeting of December 2026.cps";
  QFontMetrics metrics(QApplication::font());
  // A third of the full width forces a cut, and the ellipsis and extension must fit into that
  // width as well.
  QString cut = ElideKeepingExtension(metrics, name, metrics.horizontalAdvance(name) / 3);
  EXPECT_TRUE(cut.startsWith("Quarterly")) << cut.toStdString();
  EXPECT_TRUE(cut.endsWith(QString::fromUtf8("\u2026.cps"))) << cut.toStdString();
  EXPECT_LE(metrics.horizontalAdvance(cut), metrics.horizontalAdvance(name) / 3);
  // Text without an extension is cut at its right end, just as Qt itself does it.
  EXPECT_EQ(
      ElideKeepingExtension(metrics, "Main West office", metrics.horizontalAdvance("Main")),
      metrics.elidedText("Main West office", Qt::ElideRight, metrics.horizontalAdvance("Main")));

  Recorded recorded;
  Window* dialog =
      ui->CreateModelessDialog(*resources::FindDialog("DLG_MAIN"), recorded.AsProcedure(), 0);
  // The text before the first tab is the name, and the first stop ends its column.
  dialog->SetTabStops(resources::kFileListBox, {82, 112, 152});
  dialog->ListAdd(resources::kFileListBox, (name + "\t*\t 3/2/91\t\t    1 minute").toStdString());
  dialog->ListAdd(resources::kFileListBox, "short.cps\t \t 3/2/91\t\t    1 minute");
  QWidget* widget = ui->WidgetOf(dialog->handle());
  widget->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
  auto* list = widget->findChild<QListWidget*>();
  // Returns the tool tip shown for a row, or an empty string when there is none. The last tip must
  // be gone first, or it would be taken for this row's.
  auto tool_tip = [&](int row) {
    QToolTip::hideText();  // hidden on the way, not at once
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
    QPoint at = list->visualItemRect(list->item(row)).center();
    // Sent to the viewport, which is where a Qt list gets the mouse's events, with the position in
    // the viewport's own coordinates. sendEvent returns after the event is handled, so the answer
    // can be read at once.
    QHelpEvent event(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  EXPECT_EQ(tool_tip(0), name);
  EXPECT_EQ(tool_tip(1), "");
  Size size = dialog->ClientSize();
  // Wider by the whole length of the name, so it now fits its column and needs no tip.
  dialog->ResizeClient(size.width + metrics.horizontalAdvance(name), size.height);
  EXPECT_EQ(tool_tip(0), "");
  ui->DestroyWindow(dialog);
}

TEST(QtBackendTest, KeyFiltersAndOwnerDrawnControls) {
  int painted_width = 0;
  Recorded recorded;
  // Does its own recording, since it also has to set the filter and paint, which Recorded's
  // procedure does not.
  Procedure procedure = [&](Window& window, const Message& message) -> intptr_t {
    recorded.messages.push_back(message);
    if (message.kind == MessageKind::kInitDialog)
      window.SetKeyFilter(kIdCancel, [](int key) { return key == kKeySpace; });
    // Paints only when the message brings a painter; painted_width stays 0 until one has come.
    if (message.kind == MessageKind::kDrawItem && message.painter != nullptr) {
      painted_width = message.width;
      message.painter->FillRect({0, 0, message.width / 2, message.height}, Color{128, 128, 128});
    }
    return 0;
  };
  Window* window = ui->CreateModelessDialog(*resources::FindDialog("DLG_SENDSTAT"), procedure, 0);
  QWidget* widget = ui->WidgetOf(window->handle());
  widget->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
  QAbstractButton* cancel = nullptr;
  for (QAbstractButton* button : widget->findChildren<QAbstractButton*>())
    if (button->text() == "Cancel") cancel = button;
  ASSERT_NE(cancel, nullptr);
  cancel->setFocus();
  QTest::keyClick(cancel, Qt::Key_Space);
  EXPECT_FALSE(recorded.Saw(kIdCancel, kButtonClicked));  // the space bar does not press it
  // The filter belongs to the button and swallows only the space bar, so Escape still cancels.
  QTest::keyClick(widget, Qt::Key_Escape);
  EXPECT_TRUE(recorded.Saw(kIdCancel, kButtonClicked));
  window->Redraw(909);
  EXPECT_GT(painted_width, 0);
  ui->DestroyWindow(window);
}

}  // namespace
}  // namespace platform
