/*
 * Builds Qt windows from templates and turns what Qt reports about them into messages for the
 * window's procedure. BuildDialog or BuildMain makes the frame and its parts; for a dialog,
 * MakeControl makes each control and ConnectControl ties its signals to Command, which packs them
 * for Deliver, and Deliver calls the procedure. Owner-drawn painting and the query for a minimum
 * size go through Deliver as well. The signal handlers capture the QtWindow and take one of its
 * widgets as context, so Qt drops them together with that widget. Keys come in through
 * HandleDialogKey, which chooses the button a key stands for.
 */
#include "platform/qt/qt_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <cstdio>

#include "platform/qt/qt_dialog_keyboard.h"
#include "platform/qt/qt_guard.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_widgets.h"
#include "platform/qt/qt_windowing.h"

namespace platform {
namespace {

// Draws an icon from rows of characters, one character a pixel. The first row sets the width:
// longer rows are cut to it, and shorter ones leave the rest transparent. There must be at least
// one row, which BuildMain checks before it calls.
QIcon IconFrom(const std::vector<std::string>& rows, const std::vector<IconColour>& palette) {
  std::map<char, QColor> colours;
  // A code listed twice keeps its last colour.
  for (const IconColour& colour : palette)
    colours[colour.code] = QColor(colour.red, colour.green, colour.blue);
  QImage image(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()),
               QImage::Format_ARGB32);
  // A new QImage holds undefined pixels, and characters without a palette entry are skipped below,
  // so the fill is what makes them transparent.
  image.fill(Qt::transparent);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width() && x < static_cast<int>(rows[y].size()); ++x)
      if (auto it = colours.find(rows[y][x]); it != colours.end())
        image.setPixelColor(x, y, it->second);
  return QIcon(QPixmap::fromImage(image));
}

bool IsButtonKind(ControlKind kind) {
  return kind == ControlKind::kPushButton || kind == ControlKind::kDefaultPushButton;
}

}  // namespace

QtWindow::QtWindow(QtWindowing& service, WindowHandle handle, WindowHandle parent, Kind kind,
                   Procedure procedure)
    : service_(service),
      handle_(handle),
      parent_(parent),
      kind_(kind),
      procedure_(std::move(procedure)) {}

// A child frame is deleted only when control is back in the event loop, so a handler of that frame
// still on the stack can finish. Other windows go at once, with the controls they own.
QtWindow::~QtWindow() {
  if (widget_ && (kind_ != Kind::kChild))
    delete widget_.data();
  else if (widget_)
    widget_->deleteLater();
}

// Without a procedure the answer is 0, which UpdateMinimumSize reads as no minimum. The last
// argument is false for kDrawItem alone, the message sent from inside a paint event.
intptr_t QtWindow::Deliver(const Message& message) {
  if (!procedure_) return 0;
  return Guarded(
      intptr_t{0}, [&] { return procedure_(*this, message); },
      message.kind != MessageKind::kDrawItem);
}

// The text goes to stderr in either case; show_box only decides about the box. The box is shown
// without waiting for an answer, so the caller goes on while it is still open.
void ReportInternalError(std::string_view what, bool show_box) {
  QString text = QString("ToZUK could not complete the last action (%1). Nothing of it was saved.")
                     .arg(ToQt(what));
  std::fprintf(stderr, "tozuk: %s\n", text.toUtf8().constData());
  if (!show_box) return;
  auto* box = new QMessageBox(QMessageBox::Critical, "ToZUK", text, QMessageBox::Ok);
  // Nothing keeps a pointer to the box, so it has to delete itself when closed.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setObjectName("InternalError");
  box->show();
}

// from_control tells a control's own notification from a menu item, an accelerator or a key that
// HandleDialogKey translated.
void QtWindow::Command(int id, int notification, bool from_control) {
  Message message{MessageKind::kCommand, id, notification};
  message.from_control = from_control;
  Deliver(message);
}

// The order matters: the font gives the base units, the units give the frame's size, and only then
// can controls be placed. Controls are recorded in template order in built, whose entries point
// into dialog.controls and so serve only during this call.
void QtWindow::BuildDialog(const DialogTemplate& dialog, QWidget* parent_widget) {
  QWidget* frame;
  if (kind_ == Kind::kChild) {
    frame = new ChildFrame(*this, parent_widget);
  } else {
    auto* dialog_frame = new DialogFrame(*this, parent_widget);
    dialog_frame->setWindowTitle(ToQt(dialog.caption));
    // A dialog as the desktop draws one: a title and a close button, no
    // minimise or maximise (the customised hints tell the window manager).
    dialog_frame->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                 Qt::MSWindowsFixedSizeDialogHint);
    dialog_frame->setModal(kind_ == Kind::kModal);
    if (dialog.system_modal) dialog_frame->setWindowFlag(Qt::WindowStaysOnTopHint);
    frame = dialog_frame;
  }
  widget_ = frame;
  client_ = frame;
  // "Helv" was the Helvetica of the original platform; fontconfig finds a
  // Helvetica-metric face for it where one is installed.
  QFont font(dialog.font == "Helv" ? QString("Helvetica") : ToQt(dialog.font));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(dialog.font_points);
  frame->setFont(font);
  QFontMetrics metrics(font);
  // The average letter width, rounded down: 26 capitals and 26 small letters that run 380 pixels
  // give 380 / 52 = 7. Neither base unit may fall to 0, or everything measured in it would
  // collapse.
  base_x_ = std::max(
      1, metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52);
  base_y_ = std::max(1, metrics.height());
  frame->setFixedSize(DialogUnitsX(dialog.width), DialogUnitsY(dialog.height));
  // ResizeClient works out anchored controls from this size and their first geometry, not from the
  // current ones, so repeated resizing does not add up rounding.
  designed_size_ = frame->size();
  if (kind_ == Kind::kChild) frame->setAutoFillBackground(true);

  std::vector<BuiltControl> built;
  for (const ControlTemplate& source : dialog.controls) {
    QWidget* widget = MakeControl(source, frame);
    // Its place in the template (the designed reading and Tab order), which
    // stacking (a group box lowered) does not keep among the children.
    widget->setProperty("template_index", static_cast<int>(built.size()));
    built.push_back({&source, widget});
    int width = DialogUnitsX(source.width);
    // A one-line label whose text runs wider in this font than in the original
    // one may use the room up to the dialog's edge rather than be cut.
    if (auto* label = qobject_cast<QLabel*>(widget);
        label && !label->wordWrap() && source.kind == ControlKind::kLabel)
      width = std::max(
          width, std::min(label->sizeHint().width(), frame->width() - DialogUnitsX(source.x)));
    widget->setGeometry(DialogUnitsX(source.x), DialogUnitsY(source.y), width,
                        DialogUnitsY(source.height));
    // The list's width is right only after setGeometry above. The delegate compares later widths
    // with it to find the extra room for the first column.
    if (auto* list = qobject_cast<QListWidget*>(widget))
      if (auto* rows = dynamic_cast<TabStopDelegate*>(list->itemDelegate()))
        rows->SetDesignedWidth(list->width());
    if (source.anchors != kAnchorNone)
      anchored_.push_back({widget, widget->geometry(), source.anchors});
    // Later siblings stack above earlier ones, so a box listed after the controls it surrounds
    // would cover them and take their clicks.
    if (source.kind == ControlKind::kGroupBox || source.kind == ControlKind::kFrame)
      widget->lower();
    if (source.style & kStyleDisabled) widget->setEnabled(false);
    // The first default push button wins; 0 stands for none, a case HandleDialogKey treats on its
    // own.
    if (source.kind == ControlKind::kDefaultPushButton && default_button_ == 0)
      default_button_ = source.id;
    // Controls with id -1 are placed and stay in built, but send no commands and cannot be reached
    // by id. Of two controls sharing any other id, the accessors find the later one.
    if (source.id == -1) continue;
    Control& control = controls_[source.id];
    control.source = source;
    control.widget = widget;
    ConnectControl(control);
  }
  NameControlsByTheirLabels(built);
  KeepTabToItsStops(built);
  GroupRadioButtons(built, frame);
  LetTabLeaveTextAreas(built, frame);
}

// The parent owns the widget made here. Its place, enabled state and signals are left to the
// caller, and source is not kept, so handlers copy the id they need.
QWidget* QtWindow::MakeControl(const ControlTemplate& source, QWidget* parent) {
  QString text = ToQt(source.text);
  switch (source.kind) {
    case ControlKind::kLabel:
    case ControlKind::kCenteredLabel:
    case ControlKind::kRightLabel: {
      auto* label = new QLabel(text, parent);
      label->setAlignment(source.kind == ControlKind::kCenteredLabel ? Qt::AlignHCenter
                          : source.kind == ControlKind::kRightLabel  ? Qt::AlignRight
                                                                     : Qt::AlignLeft);
      // Labels taller than 12 dialog units wrap: a height of 8 stays on one line, 24 wraps, and 12
      // itself does not.
      label->setWordWrap(source.height > 12);
      return label;
    }
    case ControlKind::kEdit: {
      if (source.style & kEditMultiLine) {
        auto* edit = new QPlainTextEdit(text, parent);
        if (source.style & kEditReadOnly) edit->setReadOnly(true);
        return edit;
      }
      auto* edit = new QLineEdit(text, parent);
      if (source.style & kEditReadOnly) edit->setReadOnly(true);
      return edit;
    }
    case ControlKind::kOwnerDraw: {
      int id = source.id;
      return new PaintedWindow(
          [this, id](Painter& painter, Size client) {
            Message message{MessageKind::kDrawItem, id, 0, client.width, client.height};
            // The painter is lent for this one message; the procedure must not keep the pointer.
            message.painter = &painter;
            Deliver(message);
          },
          nullptr, parent);
    }
    case ControlKind::kPushButton:
    case ControlKind::kDefaultPushButton: {
      auto* button = new QPushButton(text, parent);
      // Qt turns auto-default on for buttons inside a QDialog, and the default mark would then
      // follow the focus by itself.
      button->setAutoDefault(false);
      button->setDefault(source.kind == ControlKind::kDefaultPushButton);
      return button;
    }
    case ControlKind::kCheckBox:
      return new QCheckBox(text, parent);  // QCheckBox is checkable from the start
    case ControlKind::kRadioButton: {
      auto* radio = new QRadioButton(text, parent);
      radio->setAutoExclusive(false);  // the dialog procedure sets the checks
      return radio;
    }
    case ControlKind::kGroupBox:
      return new QGroupBox(text, parent);
    case ControlKind::kListBox: {
      auto* list = new QListWidget(parent);
      // Extended selection wins when both style bits are set.
      list->setSelectionMode(
          (source.style & kListExtendedSelection)   ? QAbstractItemView::ExtendedSelection
          : (source.style & kListMultipleSelection) ? QAbstractItemView::MultiSelection
                                                    : QAbstractItemView::SingleSelection);
      list->setUniformItemSizes(true);
      if (source.style & kListUseTabStops) {
        list->setItemDelegate(new TabStopDelegate(list));
        // The delegate fits each row into the list's width, so there is nothing to scroll sideways
        // to.
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      }
      return list;
    }
    case ControlKind::kFrame: {
      auto* frame = new QFrame(parent);
      frame->setFrameShape(QFrame::Box);
      frame->setStyleSheet("QFrame { border: 1px solid black; }");
      return frame;
    }
    case ControlKind::kPicture: {
      auto* picture = new QLabel(text, parent);
      picture->setAlignment(Qt::AlignCenter);
      picture->setWordWrap(true);
      return picture;
    }
    case ControlKind::kCustom: {
      // An unregistered class name gives an empty paint procedure. A click on a custom control is
      // sent as kIdOk, whatever the control's own id.
      const PaintProcedure* paint = service_.WindowClass(source.class_name);
      return new PaintedWindow(
          paint ? *paint : PaintProcedure(), [this] { Command(kIdOk, kButtonClicked, true); },
          parent);
    }
  }
  // A kind without a case still yields a widget, so BuildDialog can use the result without a null
  // check.
  return new QWidget(parent);
}

// The control must already sit in its final place in controls_, since the watcher is handed the
// address of its filter. A filter stored there later by SetCharFilter is then found without
// another watcher.
void QtWindow::ConnectControl(Control& control) {
  int id = control.source.id;
  QWidget* widget = control.widget;
  std::function<void()> focus_in;
  if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget))
    focus_in = [this, id] { Command(id, kEditSetFocus, true); };
  if (qobject_cast<QListWidget*>(widget))
    focus_in = [this, id] { Command(id, kListSetFocus, true); };
  widget->installEventFilter(new ControlWatcher(widget, &control.filter, focus_in, false));

  if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    // Check boxes and radio buttons are plain ones: the click's own toggle is
    // taken back, and the procedure sets the mark.
    QObject::connect(button, &QAbstractButton::clicked, widget, [this, id, button](bool checked) {
      // Qt has already toggled the button when clicked arrives. A click on an empty box comes with
      // checked true, is set back to false, and the mark appears only if the procedure calls
      // SetChecked.
      if (button->isCheckable()) button->setChecked(!checked);
      Command(id, kButtonClicked, true);
    });
  } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    bool upper = control.source.style & kEditUpperCase;
    QObject::connect(edit, &QLineEdit::textChanged, widget, [this, id, edit, upper] {
      // Typing "b" after "A" makes setText("AB") run this handler again from inside. That inner
      // run sends the one kEditChange, and the outer run returns without a second.
      if (upper && edit->text() != edit->text().toUpper()) {
        int cursor = edit->cursorPosition();
        edit->setText(edit->text().toUpper());  // notifies again with the final text
        edit->setCursorPosition(cursor);
        return;
      }
      Command(id, kEditChange, true);
    });
  } else if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) {
    QObject::connect(text, &QPlainTextEdit::textChanged, widget,
                     [this, id] { Command(id, kEditChange, true); });
  } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
    QObject::connect(list, &QListWidget::itemSelectionChanged, widget, [this, id] {
      // quiet_ is raised while the list accessors change rows or selection, so the procedure hears
      // of the user's choices and not of its own calls.
      if (!quiet_) Command(id, kListSelectionChange, true);
    });
    QObject::connect(list, &QListWidget::itemDoubleClicked, widget,
                     [this, id] { Command(id, kListDoubleClick, true); });
  }
}

// main_window_, set here, is what later makes EnableWindow, ResizeClient and SetStatusText treat
// this window as the main one.
void QtWindow::BuildMain(const MainWindowTemplate& main_template) {
  auto* frame = new MainFrame(*this);
  main_window_ = frame;
  widget_ = frame;
  frame->setWindowTitle(ToQt(main_template.title));
  frame->statusBar()->setSizeGripEnabled(true);
  if (!main_template.icon.empty())
    QApplication::setWindowIcon(IconFrom(main_template.icon, main_template.icon_palette));
  for (const MenuPopup& popup : main_template.menu) {
    QMenu* menu = frame->menuBar()->addMenu(ToQt(popup.text));
    for (const MenuItem& item : popup.items) {
      // Id 0 marks a separator, so no real menu item can use it.
      if (item.id == 0) {
        menu->addSeparator();
        continue;
      }
      QAction* action = menu->addAction(ToQt(item.text));
      int id = item.id;
      QObject::connect(action, &QAction::triggered, frame, [this, id] { Command(id, 0, false); });
      if (item.key == MenuKey::kDelete) {
        action->setShortcut(QKeySequence::Delete);
        action->setShortcutContext(Qt::WindowShortcut);
      }
      menu_items_[id] = action;
    }
  }
  for (const Accelerator& accelerator : main_template.accelerators) {
    // A key other than kF1 becomes Ctrl+F4; a new accelerator key needs a case of its own here.
    QKeySequence key = accelerator.key == AcceleratorKey::kF1 ? QKeySequence(Qt::Key_F1)
                                                              : QKeySequence(Qt::CTRL | Qt::Key_F4);
    auto* shortcut = new QShortcut(key, frame);
    shortcut->setContext(Qt::ApplicationShortcut);
    int command = accelerator.command;
    QObject::connect(shortcut, &QShortcut::activated, frame, [this, command] {
      // An application shortcut also fires while another window of the program is active, so a
      // command is held back as long as a modal dialog is open.
      if (QApplication::activeModalWidget() == nullptr) Command(command, 1, false);
    });
  }
  auto* client = new ClientArea(*this, frame);
  client->setAutoFillBackground(true);
  QPalette palette = client->palette();
  palette.setColor(QPalette::Window, Qt::white);
  client->setPalette(palette);
  frame->setCentralWidget(client);
  client_ = client;
}

// Returns true when the key is used up, even if no command was sent, and false when it is left to
// the caller.
bool QtWindow::HandleDialogKey(int key) {
  if (key == Qt::Key_Escape) {
    Command(kIdCancel, kButtonClicked, false);
    return true;
  }
  if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
  QWidget* focus = QApplication::focusWidget();
  // In a multi-line edit Enter is a line break, so it must not press a button.
  if (qobject_cast<QPlainTextEdit*>(focus) != nullptr) return false;
  // Enter on a focused push button presses it; otherwise the default button.
  for (auto& [id, control] : controls_) {
    if (control.widget == focus && IsButtonKind(control.source.kind)) {
      // A disabled button with the focus swallows Enter; the default button is not pressed in its
      // stead.
      if (control.widget->isEnabled()) Command(id, kButtonClicked, true);
      return true;
    }
  }
  // Without a default button Enter is OK, as the dialog manager of the
  // original platform made it.
  if (default_button_ == 0)
    Command(kIdOk, kButtonClicked, false);
  else if (IsEnabled(default_button_))
    Command(default_button_, kButtonClicked, false);
  return true;
}

// Carries out the last SetFocus made on a control that was not yet visible. The request is cleared
// even if the control is gone, so it cannot take the focus at a later Show.
void QtWindow::ApplyPendingFocus() {
  if (pending_focus_ > 0) {
    if (QWidget* widget = At(pending_focus_)) widget->setFocus(Qt::OtherFocusReason);
  }
  pending_focus_ = -1;
}

// The procedure answers with the width in the upper bits and the height in the low 16: 640 by 480
// comes as 640 * 65536 + 480 = 41943520. An answer of 0 leaves the present minimum alone.
void QtWindow::UpdateMinimumSize() {
  if (kind_ != Kind::kMain || client_ == nullptr) return;
  intptr_t packed = Deliver(Message{MessageKind::kGetMinMaxInfo});
  if (packed != 0)
    client_->setMinimumSize(static_cast<int>(packed >> 16), static_cast<int>(packed & 0xffff));
}

}  // namespace platform
