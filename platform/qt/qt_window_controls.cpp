/*
 * Reads and changes the controls of a window by their id, along with the window's own size, menu
 * state and result. An accessor looks its widget up through At and casts it to the Qt class it
 * needs; a missing id or another kind of control makes it do nothing or return a neutral value.
 * Accessors that change list rows or selection raise quiet_ meanwhile, so ConnectControl's handler
 * sends no selection message for them. Setting an edit's text is not muted in this way. Some
 * settings install event filters owned by the widget they watch, so they go when it goes.
 */
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>

#include "platform/qt/qt_guard.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_widgets.h"
#include "platform/qt/qt_window.h"
#include "platform/utf8.h"

// The accessors of a window's controls, addressed by id.
namespace platform {

const QtWindow::Control* QtWindow::Find(int id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : &it->second;
}

// Null both for an unknown id and for a control whose widget is gone. qobject_cast passes null
// through, so callers can cast the result unchecked.
QWidget* QtWindow::At(int id) const {
  const Control* control = Find(id);
  return control ? control->widget.data() : nullptr;
}

bool QtWindow::HasControl(int id) const { return At(id) != nullptr; }

// A line edit whose text really changes sends kEditChange from here too, before this call returns,
// so a procedure answering that message with SetText must settle on one text.
void QtWindow::SetText(int id, std::string_view text) {
  QWidget* widget = At(id);
  if (auto* edit = qobject_cast<QLineEdit*>(widget))
    edit->setText(ToQt(text));
  else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
    plain->setPlainText(ToQt(text));
  else if (auto* label = qobject_cast<QLabel*>(widget))
    label->setText(ToQt(text));
  else if (auto* button = qobject_cast<QAbstractButton*>(widget))
    button->setText(ToQt(text));
  else if (auto* group = qobject_cast<QGroupBox*>(widget))
    group->setTitle(ToQt(text));
}

// Data that does not load as PNG leaves the label as it was. The picture is fitted once, to the
// label's present size, and is not fitted again when the label is resized.
void QtWindow::SetPicture(int id, std::string_view png) {
  auto* label = qobject_cast<QLabel*>(At(id));
  QPixmap picture;
  if (label == nullptr || !picture.loadFromData(reinterpret_cast<const uchar*>(png.data()),
                                                static_cast<uint>(png.size()), "PNG"))
    return;
  // Drawn for the screen's pixels: sharp on a scaled screen too.
  qreal ratio = label->devicePixelRatioF();
  // A label of 100 by 50 at ratio 2 gets up to 200 by 100 real pixels; setting the ratio
  // afterwards makes them take up 100 by 50 again.
  QPixmap fitted =
      picture.scaled(label->size() * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  fitted.setDevicePixelRatio(ratio);
  label->setPixmap(fitted);
}

// size counts room for a terminator, as for a character buffer: size 10 yields at most 9 bytes.
// Size 0 returns early, since size - 1 would wrap to a huge number.
std::string QtWindow::GetText(int id, size_t size) const {
  if (size == 0) return {};
  QWidget* widget = At(id);
  QString text;
  if (auto* edit = qobject_cast<QLineEdit*>(widget))
    text = edit->text();
  else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
    text = plain->toPlainText().replace("\n", "\r\n");
  else if (auto* label = qobject_cast<QLabel*>(widget))
    text = label->text();
  else if (auto* button = qobject_cast<QAbstractButton*>(widget))
    text = button->text();
  else if (auto* group = qobject_cast<QGroupBox*>(widget))
    text = group->title();
  return std::string(Utf8Prefix(FromQt(text), size - 1));
}

// The text of a multi-line edit within limit characters, a line break
// counted as the CR LF it is read as; never a lone half of either.
QString WithinLimit(const QString& text, size_t limit) {
  std::string bytes = FromQt(text);
  size_t used = 0, end = 0;
  for (size_t i = 0; i < bytes.size();) {
    // Steps over a whole UTF-8 character, so an accented letter counts as one. With limit 4,
    // "ab\ncd" counts 1, 2, 4 and then 5, which is too many, and "ab\n" is kept.
    size_t next = i + 1;
    while (next < bytes.size() && IsUtf8Continuation(bytes[next])) ++next;
    used += bytes[i] == '\n' ? 2 : 1;
    if (used > limit) break;
    end = i = next;
  }
  return end == bytes.size() ? text : ToQt(std::string_view(bytes).substr(0, end));
}

void QtWindow::SetTextLimit(int id, size_t limit) {
  QWidget* widget = At(id);
  // 32767 is Qt's own default maximum, so limit 0 puts a line edit back to its normal state.
  if (auto* edit = qobject_cast<QLineEdit*>(widget))
    edit->setMaxLength(limit == 0 ? 32767 : static_cast<int>(limit));
  auto* plain = qobject_cast<QPlainTextEdit*>(widget);
  if (plain == nullptr) return;
  QObject::disconnect(plain, &QPlainTextEdit::textChanged, plain, nullptr);
  if (limit == 0) return;
  auto enforce = [plain, limit] {
    QString text = plain->toPlainText();
    QString kept = WithinLimit(text, limit);
    // The kept text is a beginning of the whole, so equal sizes mean that nothing was cut. This
    // also ends the recursion: setPlainText below signals a change, and the nested run finds a
    // text that fits.
    if (kept.size() == text.size()) return;
    plain->setPlainText(kept);
    // setPlainText puts the cursor at the start, and further typing would land there.
    plain->moveCursor(QTextCursor::End);
  };
  QObject::connect(plain, &QPlainTextEdit::textChanged, plain, enforce);
  // Text already in the edit has to meet the new limit as well, not just later typing.
  enforce();
}

void QtWindow::SetChecked(int id, bool checked) {
  if (auto* button = qobject_cast<QAbstractButton*>(At(id))) {
    // setChecked has no effect on a button that is not checkable, such as a plain push button.
    button->setCheckable(true);
    // The procedure says which of a group is checked, none included.
    QButtonGroup* group = button->group();
    bool exclusive = group != nullptr && group->exclusive();
    // An exclusive group refuses to clear its checked button. With the rule lifted, checking one
    // button does not clear the others either, so the procedure must do that itself.
    if (exclusive) group->setExclusive(false);
    button->setChecked(checked);
    if (exclusive) group->setExclusive(true);
  }
}

bool QtWindow::IsChecked(int id) const {
  auto* button = qobject_cast<QAbstractButton*>(At(id));
  return button != nullptr && button->isChecked();
}

void QtWindow::Enable(int id, bool enable) {
  if (QWidget* widget = At(id)) widget->setEnabled(enable);
}

// Qt counts a control as disabled when its window is, so this is also false for controls of a
// disabled dialog.
bool QtWindow::IsEnabled(int id) const {
  QWidget* widget = At(id);
  return widget != nullptr && widget->isEnabled();
}

void QtWindow::SetFocus(int id) {
  QWidget* widget = At(id);
  if (widget == nullptr) return;
  // A hidden widget cannot take the focus. Only one request is remembered, so the last call before
  // Show wins.
  if (!widget->isVisible()) {
    pending_focus_ = id;  // applied once the window shows
    return;
  }
  widget->setFocus(Qt::OtherFocusReason);
}

int QtWindow::FocusedControl() const {
  QWidget* focus = QApplication::focusWidget();
  for (const auto& [id, control] : controls_)
    if (control.widget == focus) return id;
  return 0;
}

// Ends past the text are cut to its length, so 0 to 32767 selects all of a five-letter text: start
// 0, length 5.
void QtWindow::SelectText(int id, int from, int to) {
  if (auto* edit = qobject_cast<QLineEdit*>(At(id))) {
    int length = static_cast<int>(edit->text().size());
    from = std::min(from, length);
    to = std::min(to, length);
    edit->setSelection(from, to - from);
  }
}

void QtWindow::SetButtonDefaultStyle(int id, bool default_style) {
  if (auto* button = qobject_cast<QPushButton*>(At(id))) button->setDefault(default_style);
}

bool QtWindow::HasButtonDefaultStyle(int id) const {
  auto* button = qobject_cast<QPushButton*>(At(id));
  return button != nullptr && button->isDefault();
}

// Changes which button Enter presses, not which one is drawn as default; SetButtonDefaultStyle
// does the drawing. An id of 0 makes Enter mean kIdOk again.
void QtWindow::SetDefaultButton(int id) { default_button_ = id; }

void QtWindow::Redraw(int id) {
  // repaint draws before it returns, while update would wait for the event loop; progress drawn
  // during long work depends on that.
  if (QWidget* widget = At(id)) widget->repaint();
}

void QtWindow::SetCharFilter(int id, std::function<uint16_t(uint16_t)> filter) {
  auto it = controls_.find(id);
  // Replaces the filter in place, at the address ConnectControl gave to the control's watcher.
  if (it != controls_.end()) it->second.filter = std::move(filter);
}

// Turns a text into one that is only looked at: it takes no focus by Tab or click, and its text
// cannot be selected or edited.
void QtWindow::MakeScrollText(int id) {
  QWidget* widget = At(id);
  if (widget == nullptr) return;
  widget->setFocusPolicy(Qt::NoFocus);
  if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
    plain->setReadOnly(true);
    plain->setTextInteractionFlags(Qt::NoTextInteraction);
    plain->viewport()->setCursor(Qt::ArrowCursor);
  }
  widget->installEventFilter(new ControlWatcher(widget, nullptr, nullptr, true));
}

void QtWindow::CollapseSelectionOnFocusOut(int id) {
  auto* edit = qobject_cast<QLineEdit*>(At(id));
  if (edit == nullptr) return;
  class FocusOut final : public QObject {
   public:
    explicit FocusOut(QLineEdit* watched) : QObject(watched), edit_(watched) {}
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::FocusOut) {
        edit_->deselect();
        edit_->setCursorPosition(0);
      }
      // Returning false lets the edit handle the loss of focus itself; the filter only acts before
      // it.
      return false;
    }

   private:
    QLineEdit* edit_;
  };
  edit->installEventFilter(new FocusOut(edit));
}

// The filter sees presses and releases alike and is not told which, so one keystroke can call it
// twice. Returning true keeps the event from the control.
void QtWindow::SetKeyFilter(int id, std::function<bool(int)> filter) {
  QWidget* widget = At(id);
  if (widget == nullptr) return;
  class KeyFilter final : public QObject {
   public:
    KeyFilter(QObject* parent, std::function<bool(int)> filter)
        : QObject(parent), filter_(std::move(filter)) {}
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
      int key = static_cast<QKeyEvent*>(event)->key();
      // Keys without a case pass as Qt's own code, where letters are their capitals: the A key
      // gives 65. Enter on the keypad is a separate key in Qt and is not turned into kKeyReturn.
      int code = key == Qt::Key_Space    ? kKeySpace
                 : key == Qt::Key_Escape ? kKeyEscape
                 : key == Qt::Key_Return ? kKeyReturn
                                         : key;
      return Guarded(true, [&] { return filter_(code); });
    }

   private:
    std::function<bool(int)> filter_;
  };
  widget->installEventFilter(new KeyFilter(widget, std::move(filter)));
}

void QtWindow::EnableWindow(bool enable) {
  if (!widget_) return;
  // Kept apart from the widget's state because a main window's frame stays enabled while its parts
  // are not; IsWindowEnabled answers from this flag.
  window_enabled_ = enable;
  // In Qt a dialog owned by this window is one of its child widgets: the
  // whole window disabled would disable the status window's Cancel with it.
  // Only the window's own parts take no input.
  if (main_window_ != nullptr) {
    if (QWidget* central = main_window_->centralWidget()) central->setEnabled(enable);
    if (QMenuBar* menu = main_window_->menuBar()) menu->setEnabled(enable);
    return;
  }
  widget_->setEnabled(enable);
}

bool QtWindow::IsWindowEnabled() const { return widget_ && window_enabled_; }

void QtWindow::ListClear(int id) {
  if (auto* list = qobject_cast<QListWidget*>(At(id))) {
    quiet_ = true;
    list->clear();
    quiet_ = false;
  }
}

// Returns the row's index, or -1 if the id is not a list. In a sorted list the index may lie
// before existing rows, so indexes the caller holds from that point on shift by one.
int QtWindow::ListAdd(int id, std::string_view row) {
  auto* list = qobject_cast<QListWidget*>(At(id));
  if (list == nullptr) return -1;
  const Control* control = Find(id);
  QString text = ToQt(row);
  int index = list->count();
  if (control->source.style & kListSorted) {
    index = 0;
    // Equal rows keep their order of arrival: adding "ALPHA" to "Alpha", "beta" passes the first
    // row, stops at the second and gives index 1.
    while (index < list->count() &&
           list->item(index)->text().compare(text, Qt::CaseInsensitive) <= 0)
      ++index;
  }
  quiet_ = true;
  list->insertItem(index, text);
  quiet_ = false;
  // Read as its columns, one after the other, rather than as tab characters.
  if (text.contains('\t')) {
    // "Report\t\t 12 KB" is read out as "Report, 12 KB": empty columns are dropped and spare
    // blanks removed.
    QStringList columns = text.split('\t', Qt::SkipEmptyParts);
    for (QString& column : columns) column = column.simplified();
    list->item(index)->setData(Qt::AccessibleTextRole, columns.join(", "));
  }
  return index;
}

int QtWindow::ListCount(int id) const {
  auto* list = qobject_cast<QListWidget*>(At(id));
  return list ? list->count() : 0;
}

std::string QtWindow::ListText(int id, int index) const {
  auto* list = qobject_cast<QListWidget*>(At(id));
  if (list == nullptr || index < 0 || index >= list->count()) return {};
  return FromQt(list->item(index)->text());
}

// A negative index means the whole list, and one past the end is ignored.
void QtWindow::ListSetSelected(int id, int index, bool selected) {
  auto* list = qobject_cast<QListWidget*>(At(id));
  if (list == nullptr) return;
  quiet_ = true;
  if (index < 0) {
    if (selected)
      list->selectAll();
    else
      list->clearSelection();
  } else if (index < list->count()) {
    // In a single-selection list the current row moves along, so the arrow keys go on from the
    // selected row.
    if (selected && list->selectionMode() == QAbstractItemView::SingleSelection)
      list->setCurrentRow(index);
    list->item(index)->setSelected(selected);
  }
  quiet_ = false;
}

bool QtWindow::ListIsSelected(int id, int index) const {
  auto* list = qobject_cast<QListWidget*>(At(id));
  return list != nullptr && index >= 0 && index < list->count() && list->item(index)->isSelected();
}

void QtWindow::ListSetCaret(int id, int index) {
  auto* list = qobject_cast<QListWidget*>(At(id));
  if (list == nullptr || index < 0 || index >= list->count()) return;
  quiet_ = true;
  // NoUpdate moves the current row and leaves the selection alone; setCurrentRow would select it
  // too.
  list->selectionModel()->setCurrentIndex(list->model()->index(index, 0),
                                          QItemSelectionModel::NoUpdate);
  quiet_ = false;
}

int QtWindow::ListTopIndex(int id) const {
  auto* list = qobject_cast<QListWidget*>(At(id));
  if (list == nullptr) return 0;
  // Asks which row lies just inside the top left corner of the view. An empty list has none there
  // and gives 0.
  QModelIndex top = list->indexAt(QPoint(1, 1));
  return top.isValid() ? top.row() : 0;
}

void QtWindow::ListSetTopIndex(int id, int index) {
  auto* list = qobject_cast<QListWidget*>(At(id));
  // An empty list must stop here, since the clamp below would get an upper bound of -1, under its
  // lower one.
  if (list == nullptr || list->count() == 0) return;
  index = std::clamp(index, 0, list->count() - 1);
  // Near the end the list cannot scroll far enough, so ListTopIndex may then report an earlier row
  // than the one asked for.
  list->scrollToItem(list->item(index), QAbstractItemView::PositionAtTop);
}

// Counts whole rows: a view 200 pixels high with rows of 16 gives 12. Both lower bounds of 1
// matter, one against dividing by zero, the other so that paging by the result still moves.
int QtWindow::ListVisibleRows(int id) const {
  auto* list = qobject_cast<QListWidget*>(At(id));
  if (list == nullptr) return 1;
  int row_height = list->count() > 0 ? list->sizeHintForRow(0) : list->fontMetrics().height();
  return std::max(1, list->viewport()->height() / std::max(1, row_height));
}

void QtWindow::SetTabStops(int id, const std::vector<int>& stops) {
  // A text edit knows a single repeating tab distance, so only the first stop counts there.
  if (auto* text = qobject_cast<QPlainTextEdit*>(At(id)); text && !stops.empty()) {
    text->setTabStopDistance(DialogUnitsX(stops.front()));
    return;
  }
  auto* list = qobject_cast<QListWidget*>(At(id));
  if (list == nullptr) return;
  if (auto* delegate = dynamic_cast<TabStopDelegate*>(list->itemDelegate())) {
    std::vector<int> pixels;
    for (int stop : stops) pixels.push_back(DialogUnitsX(stop));
    delegate->SetStops(pixels, DialogUnitsX(32));
    // The delegate's new stops do not redraw the list by themselves.
    list->viewport()->update();
  }
}

void QtWindow::ListSetRedraw(int id, bool redraw) {
  // Switching updates back on makes Qt redraw the widget, so rows added in between appear
  // together.
  if (QWidget* widget = At(id)) widget->setUpdatesEnabled(redraw);
}

// A child's bounds are relative to its parent; other windows are measured on the screen with title
// bar and borders. Move takes its position in the same terms, so a corner read here can be given
// back to it.
Rect QtWindow::Bounds() const {
  if (!widget_) return {};
  return FromQt(kind_ == Kind::kChild ? widget_->geometry() : widget_->frameGeometry());
}

void QtWindow::Move(int x, int y) {
  if (widget_) widget_->move(x, y);
}

Size QtWindow::ClientSize() const {
  if (client_ == nullptr) return {};
  return {client_->width(), client_->height()};
}

void QtWindow::ResizeClient(int width, int height) {
  if (main_window_ != nullptr) {
    client_->resize(width, height);
    // The size asked for is that of the client area, so the bars come on top: 600 with a menu bar
    // of 22 and a status bar of 20 makes the window 642 high.
    main_window_->resize(width, height + main_window_->menuBar()->sizeHint().height() +
                                    main_window_->statusBar()->sizeHint().height());
    UpdateMinimumSize();
  } else if (widget_) {
    // The size is fixed anew each time because the user cannot resize these windows; a plain
    // resize would be held to the old fixed size.
    widget_->setFixedSize(width, height);
    Size designed{designed_size_.width(), designed_size_.height()};
    for (const Anchored& control : anchored_) {
      if (!control.widget) continue;
      // Starts from the designed geometry each time, so going back to the designed size starts
      // from the original places again.
      Rect moved =
          AnchoredBounds(FromQt(control.designed), designed, {width, height}, control.anchors);
      control.widget->setGeometry(moved.left, moved.top, moved.Width(), moved.Height());
    }
  }
}

void QtWindow::SetStatusText(std::string_view text) {
  if (main_window_ != nullptr) main_window_->statusBar()->showMessage(ToQt(text));
}

Rect QtWindow::ControlBounds(int id) const {
  QWidget* widget = At(id);
  return widget == nullptr ? Rect{} : FromQt(widget->geometry());
}

void QtWindow::Show() {
  if (!widget_) return;
  widget_->show();
  // The zero timer waits for the event loop, after the window has been shown. With widget_ as
  // context the call is dropped if the window is destroyed first.
  QTimer::singleShot(0, widget_, [this] { ApplyPendingFocus(); });
}

void QtWindow::EnableMenuItem(int command, bool enable) {
  auto it = menu_items_.find(command);
  if (it != menu_items_.end()) it->second->setEnabled(enable);
}

bool QtWindow::IsMenuItemEnabled(int command) const {
  auto it = menu_items_.find(command);
  return it != menu_items_.end() && it->second->isEnabled();
}

// The result is stored before the dialog closes, because done lets a waiting exec return, and the
// 0 passed to it is not the answer. A modeless dialog is only hidden; its widget lives until the
// QtWindow goes. Other windows just record the result.
void QtWindow::End(intptr_t result) {
  ended_ = true;
  result_ = result;
  if (auto* dialog = qobject_cast<QDialog*>(widget_.data())) {
    if (kind_ == Kind::kModal)
      dialog->done(0);
    else
      dialog->hide();
  }
}

}  // namespace platform
