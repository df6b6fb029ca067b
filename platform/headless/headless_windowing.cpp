/*
 * Keeps windows and dialogs as data in memory, so that dialog procedures run without a display. A
 * call that stands for user input, such as Press, Paste or SelectRows, updates the control's state
 * and then calls the window's procedure directly, which reads and changes the same controls before
 * the call returns. The windowing object owns the windows; for a modal dialog it sends the init
 * message, runs the answer registered under the dialog's name and cancels what is still open.
 * Message boxes are printed and answered with their default button. Background tasks run from
 * within PumpMessages and WaitForInput.
 */
#include "platform/headless/headless_windowing.h"

#include <signal.h>
#include <time.h>

#include <csignal>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/console.h"
#include "platform/utf8.h"

namespace platform {
namespace {

// Dialog units become pixels as with an 8 x 16 pixel dialog font.
constexpr int kPixelsPerUnit = 2;

// Owner-drawn controls count as buttons, so the space key presses them and they can report the
// default style.
bool IsButton(ControlKind kind) {
  return kind == ControlKind::kPushButton || kind == ControlKind::kDefaultPushButton ||
         kind == ControlKind::kCheckBox || kind == ControlKind::kRadioButton ||
         kind == ControlKind::kOwnerDraw;
}

}  // namespace

// The default button counts from 1, and any value but 2 means the first: a kYesNo box gives kIdNo
// for 2 and kIdYes for 0 or 1. A kOk box ignores the value.
int DefaultAnswer(const MessageBoxRequest& request) {
  bool second = request.default_button == 2;
  switch (request.buttons) {
    case MessageButtons::kOkCancel:
      return second ? kIdCancel : kIdOk;
    case MessageButtons::kYesNo:
      return second ? kIdNo : kIdYes;
    case MessageButtons::kOk:
      break;
  }
  return kIdOk;
}

// Returns at once, without waiting for anybody. Quiet mode drops just the boxes without an icon;
// the others still reach standard error. The shown_ hook changes the printed text, not the answer.
int ConsoleSink::Show(const MessageBoxRequest& request) {
  std::string line = program_ + ": " + (shown_ ? shown_(request.text) : request.text) + "\n";
  if (request.icon == MessageIcon::kNone) {
    if (!quiet_) WriteStandardOutput(line);
  } else
    WriteStandardError(line);
  return DefaultAnswer(request);
}

void ConsoleSink::Error(std::string_view text) {
  ++errors_;
  WriteStandardError(program_ + ": internal error: " + std::string(text) + "\n");
}

// Without a template, as for the main window, the constructor stops early and the window has no
// name and no controls.
HeadlessWindow::HeadlessWindow(WindowHandle handle, WindowHandle parent,
                               const DialogTemplate* dialog, Procedure procedure,
                               std::function<void(std::string_view)> report_error)
    : handle_(handle),
      parent_(parent),
      procedure_(std::move(procedure)),
      report_error_(std::move(report_error)) {
  if (dialog == nullptr) return;
  name_ = dialog->name;
  caption = dialog->caption;
  // A dialog of 200 x 100 units becomes 400 x 200 pixels. designed_ keeps this first size, against
  // which ControlBounds anchors the controls after a resize.
  bounds_ = {0, 0, dialog->width * kPixelsPerUnit, dialog->height * kPixelsPerUnit};
  designed_ = {bounds_.Width(), bounds_.Height()};
  for (const ControlTemplate& source : dialog->controls) {
    // A control with id -1 gets no entry, so it cannot be addressed later.
    if (source.id == -1) continue;
    Control control;
    control.source = source;
    control.text = source.text;
    control.enabled = (source.style & kStyleDisabled) == 0;
    control.default_style = source.kind == ControlKind::kDefaultPushButton;
    // The first default push button of the template wins; 0 stands for none.
    if (control.default_style && default_button_ == 0) default_button_ = source.id;
    controls_[source.id] = control;
  }
}

HeadlessWindow::Control& HeadlessWindow::At(int id) {
  auto it = controls_.find(id);
  if (it != controls_.end()) return it->second;
  if (report_error_)
    report_error_("dialog " + (name_.empty() ? std::string("(main window)") : name_) +
                  " has no control " + std::to_string(id));
  missing_ = Control{};
  return missing_;
}

const HeadlessWindow::Control& HeadlessWindow::At(int id) const {
  return const_cast<HeadlessWindow*>(this)->At(id);
}

intptr_t HeadlessWindow::Send(const Message& message) {
  return procedure_ ? procedure_(*this, message) : 0;
}

void HeadlessWindow::Notify(int id, int notification) {
  Send(Message{MessageKind::kCommand, id, notification});
}

// Replaces the whole text instead of adding to it. The filter sees one byte at a time and drops it
// by returning 0: one that passes digits only turns "1a2" into "12".
void HeadlessWindow::Type(int id, std::string_view text) {
  Control& control = At(id);
  if (control.scroll_text) return;
  std::string typed;
  for (char c : text) {
    uint16_t code = static_cast<unsigned char>(c);
    if (control.filter) code = control.filter(code);
    if (code != 0) typed += static_cast<char>(code);
  }
  Paste(id, typed);
}

void HeadlessWindow::Paste(int id, std::string_view text) {
  Control& control = At(id);
  std::string typed(text);
  // Only ASCII letters change, so the bytes of longer UTF-8 characters stay intact.
  if (control.source.style & kEditUpperCase)
    for (char& c : typed)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  // A limit of 0 means no limit. It is applied here and not in SetText, so the program itself may
  // set a longer text.
  if (control.limit != 0) typed = Utf8Prefix(typed, control.limit);
  SetText(id, typed);
}

void HeadlessWindow::Press(int id) {
  if (ended_ || !At(id).enabled) return;
  // Check boxes and radio buttons are plain ones: the procedure sets the marks.
  Notify(id, kButtonClicked);
}

void HeadlessWindow::SelectRow(int id, int index) { SelectRows(id, {index}); }

// The given rows replace the selection, and the caret goes to the last one given: {4, 1} leaves it
// on 1. An index outside the list throws std::out_of_range. An empty list clears the selection,
// leaves the caret and still notifies.
void HeadlessWindow::SelectRows(int id, const std::vector<int>& indices) {
  Control& control = At(id);
  std::fill(control.selected.begin(), control.selected.end(), false);
  for (int index : indices) control.selected.at(static_cast<size_t>(index)) = true;
  if (!indices.empty()) control.caret = indices.back();
  Notify(id, kListSelectionChange);
}

// The selection change is reported first, so the procedure finds the row selected when the double
// click arrives.
void HeadlessWindow::DoubleClickRow(int id, int index) {
  SelectRow(id, index);
  Notify(id, kListDoubleClick);
}

void HeadlessWindow::SetCharFilter(int id, std::function<uint16_t(uint16_t)> filter) {
  At(id).filter = std::move(filter);
}

void HeadlessWindow::MakeScrollText(int id) { At(id).scroll_text = true; }

void HeadlessWindow::CollapseSelectionOnFocusOut(int id) { At(id).collapse_on_focus_out = true; }

void HeadlessWindow::SetKeyFilter(int id, std::function<bool(int)> filter) {
  At(id).key_filter = std::move(filter);
}

void HeadlessWindow::PressKey(int key) {
  // The focused control's filter sees the key first; returning true swallows it.
  if (focus_ != 0 && At(focus_).key_filter && At(focus_).key_filter(key)) return;
  if (key == kKeyEscape) {
    Send(Message{MessageKind::kCommand, kIdCancel, kButtonClicked, 0, 0, 0, false});
  } else if (key == kKeyReturn && default_button_ == 0) {
    // Return in a dialog without a default button acts as OK; with a disabled default button it
    // does nothing.
    Send(Message{MessageKind::kCommand, kIdOk, kButtonClicked, 0, 0, 0, false});
  } else if (key == kKeyReturn && IsEnabled(default_button_)) {
    Send(Message{MessageKind::kCommand, default_button_, kButtonClicked, 0, 0, 0, false});
  } else if (key == kKeySpace && focus_ != 0 && IsButton(At(focus_).source.kind)) {
    Press(focus_);
  }
}

// The painter is lent for the length of this call, so the procedure must not keep the pointer.
void HeadlessWindow::Draw(int id, Painter& painter, int width, int height) {
  Message message{MessageKind::kDrawItem, id, 0, width, height};
  message.painter = &painter;
  Send(message);
}

// Moves the focus as a user would, so edits and list boxes report it; SetFocus, the program's way,
// sends no notification.
void HeadlessWindow::Focus(int id) {
  if (At(id).scroll_text) return;  // the focus stays where it was
  SetFocus(id);
  ControlKind kind = At(id).source.kind;
  if (kind == ControlKind::kEdit) Notify(id, kEditSetFocus);
  if (kind == ControlKind::kListBox) Notify(id, kListSetFocus);
}

std::vector<std::string> HeadlessWindow::ListRows(int id) const { return At(id).rows; }

std::vector<int> HeadlessWindow::SelectedRows(int id) const {
  std::vector<int> rows;
  const Control& control = At(id);
  for (size_t i = 0; i < control.selected.size(); ++i)
    if (control.selected[i]) rows.push_back(static_cast<int>(i));
  return rows;
}

bool HeadlessWindow::redraw_on(int id) const { return At(id).redraw; }
std::pair<int, int> HeadlessWindow::TextSelection(int id) const {
  return {At(id).selection_from, At(id).selection_to};
}
size_t HeadlessWindow::TextLimit(int id) const { return At(id).limit; }
void HeadlessWindow::SetVisibleRows(int id, int rows) { At(id).visible_rows = rows; }
const std::vector<int>& HeadlessWindow::TabStops(int id) const { return At(id).tab_stops; }

bool HeadlessWindow::HasControl(int id) const { return controls_.count(id) != 0; }

// The notification runs inside this call, even when the text is unchanged. A kEditChange handler
// that sets the same edit's text is therefore entered again and must stop by itself.
void HeadlessWindow::SetText(int id, std::string_view text) {
  Control& control = At(id);
  control.text = std::string(text);
  pictures_.erase(id);  // a text takes a picture's place, as on the desktop
  // As on the desktop, an edit reports every change of its text, also one
  // made by the program.
  if (control.source.kind == ControlKind::kEdit) Notify(id, kEditChange);
}

// As with a C buffer, size includes the terminating zero, so size 5 asks for at most 4. Size 0
// must be handled first, since size - 1 would wrap around to the largest value.
std::string HeadlessWindow::GetText(int id, size_t size) const {
  if (size == 0) return {};
  return std::string(Utf8Prefix(At(id).text, size - 1));
}

void HeadlessWindow::SetTextLimit(int id, size_t limit) { At(id).limit = limit; }

void HeadlessWindow::SetChecked(int id, bool checked) { At(id).checked = checked; }
bool HeadlessWindow::IsChecked(int id) const { return At(id).checked; }

void HeadlessWindow::Enable(int id, bool enable) {
  At(id).enabled = enable;
  // The focus goes nowhere rather than to a neighbour, and enabling the control again does not
  // bring it back.
  if (!enable && focus_ == id) focus_ = 0;
}
bool HeadlessWindow::IsEnabled(int id) const { return At(id).enabled; }

// Id 0 takes the focus away from every control; an unknown id is ignored without a report.
void HeadlessWindow::SetFocus(int id) {
  if (id != 0 && !HasControl(id)) return;
  if (focus_ != id && focus_ != 0 && At(focus_).collapse_on_focus_out)
    At(focus_).selection_from = At(focus_).selection_to = 0;
  focus_ = id;
}

// Offsets count bytes and are cut at the text's end: 0 to 100 in a text of 4 bytes selects 0 to 4.
void HeadlessWindow::SelectText(int id, int from, int to) {
  Control& control = At(id);
  int length = static_cast<int>(control.text.size());
  control.selection_from = std::min(from, length);
  control.selection_to = std::min(to, length);
}

void HeadlessWindow::SetButtonDefaultStyle(int id, bool default_style) {
  At(id).default_style = default_style;
}
bool HeadlessWindow::HasButtonDefaultStyle(int id) const {
  return IsButton(At(id).source.kind) && At(id).default_style;
}

// rows and selected must always have the same length, as one index serves both.
void HeadlessWindow::ListClear(int id) {
  Control& control = At(id);
  control.rows.clear();
  control.selected.clear();
  control.caret = control.top = 0;
}

int HeadlessWindow::ListAdd(int id, std::string_view row) {
  Control& control = At(id);
  auto position = control.rows.end();
  if (control.source.style & kListSorted)
    position = std::upper_bound(control.rows.begin(), control.rows.end(), std::string(row));
  // The index is taken before the insertion, which invalidates the iterator. The mark is then
  // inserted at the same index, so that later rows keep theirs.
  auto index = position - control.rows.begin();
  control.rows.insert(position, std::string(row));
  control.selected.insert(control.selected.begin() + index, false);
  return static_cast<int>(index);
}

int HeadlessWindow::ListCount(int id) const { return static_cast<int>(At(id).rows.size()); }

std::string HeadlessWindow::ListText(int id, int index) const {
  const Control& control = At(id);
  if (index < 0 || index >= static_cast<int>(control.rows.size())) return {};
  return control.rows[static_cast<size_t>(index)];
}

// Sends no notification, unlike SelectRows.
void HeadlessWindow::ListSetSelected(int id, int index, bool selected) {
  Control& control = At(id);
  bool multiple = control.source.style & (kListMultipleSelection | kListExtendedSelection);
  // A negative index addresses all rows, whatever the list's style.
  if (index < 0) {
    std::fill(control.selected.begin(), control.selected.end(), selected);
    return;
  }
  // This check comes before the clearing below, so an index past the end leaves the old selection
  // alone.
  if (index >= static_cast<int>(control.selected.size())) return;
  if (!multiple) std::fill(control.selected.begin(), control.selected.end(), false);
  control.selected[static_cast<size_t>(index)] = selected;
}

bool HeadlessWindow::ListIsSelected(int id, int index) const {
  const Control& control = At(id);
  return index >= 0 && index < static_cast<int>(control.selected.size()) &&
         control.selected[static_cast<size_t>(index)];
}

void HeadlessWindow::ListSetCaret(int id, int index) { At(id).caret = index; }
int HeadlessWindow::ListTopIndex(int id) const { return At(id).top; }
void HeadlessWindow::ListSetTopIndex(int id, int index) {
  Control& control = At(id);
  // With 10 rows the top stays within 0 to 9. The inner max keeps the upper bound at 0 for an
  // empty list, as std::clamp needs bounds in order.
  control.top = std::clamp(index, 0, std::max(0, static_cast<int>(control.rows.size()) - 1));
}
int HeadlessWindow::ListVisibleRows(int id) const { return At(id).visible_rows; }
void HeadlessWindow::SetTabStops(int id, const std::vector<int>& stops) {
  At(id).tab_stops = stops;
}
void HeadlessWindow::ListSetRedraw(int id, bool redraw) { At(id).redraw = redraw; }

// Worked out anew from the template at each call: x 10 and width 50 give 20 to 120 pixels, which
// the anchors then adapt to the window's current size.
Rect HeadlessWindow::ControlBounds(int id) const {
  const ControlTemplate& source = At(id).source;
  Rect designed{source.x * kPixelsPerUnit, source.y * kPixelsPerUnit,
                (source.x + source.width) * kPixelsPerUnit,
                (source.y + source.height) * kPixelsPerUnit};
  return AnchoredBounds(designed, designed_, {bounds_.Width(), bounds_.Height()}, source.anchors);
}

void HeadlessWindow::Move(int x, int y) {
  bounds_ = {x, y, x + bounds_.Width(), y + bounds_.Height()};
}

void HeadlessWindow::ResizeClient(int width, int height) {
  bounds_.right = bounds_.left + width;
  bounds_.bottom = bounds_.top + height;
  // Sent after the bounds have changed, so that a procedure asking for ControlBounds gets the new
  // layout.
  Send(Message{MessageKind::kSize, 0, 0, width, height, kSizeRestored});
}

// The map records disabled items, so a command it does not know counts as enabled.
bool HeadlessWindow::IsMenuItemEnabled(int command) const {
  auto it = menu_disabled_.find(command);
  return it == menu_disabled_.end() || !it->second;
}

// Only marks the window as ended. It stays alive, so the procedure that calls this can go on using
// it until RunModalDialog destroys it.
void HeadlessWindow::End(intptr_t result) {
  ended_ = true;
  result_ = result;
}

void HeadlessWindowing::RegisterWindowClass(const std::string& name, PaintProcedure paint) {
  classes_[name] = std::move(paint);
}

const PaintProcedure* HeadlessWindowing::WindowClass(const std::string& name) const {
  auto it = classes_.find(name);
  return it == classes_.end() ? nullptr : &it->second;
}

// Handles count upwards, so an old one does not find a newer window. Each window is allocated on
// its own, so the returned pointer stays valid while others are added.
HeadlessWindow* HeadlessWindowing::Add(WindowHandle parent, const DialogTemplate* dialog,
                                       Procedure procedure) {
  windows_.push_back(
      std::make_unique<HeadlessWindow>(next_handle_++, parent, dialog, std::move(procedure),
                                       [this](std::string_view text) { sink_.Error(text); }));
  return windows_.back().get();
}

HeadlessWindow* HeadlessWindowing::Find(WindowHandle handle) {
  for (auto& window : windows_)
    if (window->handle() == handle) return window.get();
  return nullptr;
}

// Without an owner the main window becomes the parent, if there is one. The procedure may end the
// dialog during the init message, and then no answer is looked for.
intptr_t HeadlessWindowing::RunModalDialog(const DialogTemplate& dialog, Procedure procedure,
                                           WindowHandle owner) {
  HeadlessWindow* window =
      Add(owner ? owner : (main_window_ ? main_window_->handle() : 0), &dialog, procedure);
  window->Send(Message{MessageKind::kInitDialog});
  if (!window->ended() && !AnswerDialog(*window))
    sink_.Error("no answer for the dialog \"" + dialog.caption + "\" (" + dialog.name + ")");
  // Reached without an answer, or when the answer left the dialog open. If the procedure does not
  // end the dialog on cancel either, the result is 0.
  if (!window->ended()) window->Send(Message{MessageKind::kCommand, kIdCancel, kButtonClicked});
  // Must be read before DestroyWindow frees the window.
  intptr_t result = window->ended() ? window->result() : 0;
  DestroyWindow(window);
  return result;
}

bool HeadlessWindowing::AnswerDialog(HeadlessWindow& dialog) {
  auto it = answers_.find(dialog.name());
  if (it == answers_.end()) return false;
  it->second(dialog);
  return true;
}

void HeadlessWindowing::RunBackgroundTasks() {
  if (background_.empty()) return;
  auto now = std::chrono::steady_clock::now();
  // Tasks run at most once in 100 ms, however often messages are pumped.
  if (now - background_ran_ < std::chrono::milliseconds(100)) return;
  // Set before the tasks run, so that a task which pumps messages does not at once start them all
  // again.
  background_ran_ = now;
  // A task may end itself or another one.
  std::vector<int> ids;
  for (const auto& [id, task] : background_) ids.push_back(id);
  for (int id : ids)
    if (auto found = background_.find(id); found != background_.end()) {
      // The copy keeps the function alive when the task removes its own entry while running.
      std::function<void()> task = found->second;
      task();
    }
}

void HeadlessWindowing::PumpMessages() { RunBackgroundTasks(); }

void HeadlessWindowing::WaitForInput(int ms) {
  // 1500 ms become 1 s and 500000000 ns, as nanosleep takes less than a full second in its second
  // field. A signal ends the wait early.
  timespec wait{ms / 1000, (ms % 1000) * 1000000L};
  ::nanosleep(&wait, nullptr);
  RunBackgroundTasks();
}

// Returns with the dialog still open and looks for no registered answer. The owner is taken as
// given, with no fallback to the main window.
Window* HeadlessWindowing::CreateModelessDialog(const DialogTemplate& dialog, Procedure procedure,
                                                WindowHandle owner) {
  HeadlessWindow* window = Add(owner, &dialog, std::move(procedure));
  window->set_modeless(true);
  window->Send(Message{MessageKind::kInitDialog});
  return window;
}

// Sends no message; PostClose sends kDestroy beforehand.
void HeadlessWindowing::DestroyWindow(Window* window) {
  std::erase_if(windows_, [window](const auto& owned) { return owned.get() == window; });
  if (window == main_window_) main_window_ = nullptr;
}

// Acts at once instead of queueing. A procedure that returns 1 for kClose keeps the window from
// being destroyed here; one that destroys it itself must also return 1, as the window is used
// again below.
void HeadlessWindowing::PostClose(WindowHandle handle) {
  HeadlessWindow* window = Find(handle);
  if (window == nullptr || window->Send(Message{MessageKind::kClose}) == 1) return;
  window->Send(Message{MessageKind::kDestroy});
  DestroyWindow(window);
}

// Sends no init message, so the procedure first runs when something else is sent.
Window* HeadlessWindowing::CreateMainWindow(const MainWindowTemplate& main_template,
                                            Procedure procedure) {
  main_window_ = Add(0, nullptr, std::move(procedure));
  main_window_->caption = main_template.title;
  return main_window_;
}

}  // namespace platform
