/*
 * Plays windows and dialogs without a screen, so that a test can act as the user. A ScriptedWindow
 * keeps the state of its controls by id; user actions such as SelectRows or Press reach the
 * procedure as a Message, and the procedure answers through the Window methods on the same state.
 * ScriptedWindowing owns the windows and runs a modal dialog synchronously: it sends kInitDialog,
 * lets the script queued under the dialog's name act, cancels if the dialog has not ended by then,
 * and destroys the window.
 */
#include "platform/scripted/scripted_windowing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

// Dialog units become pixels as with an 8 x 16 pixel dialog font.
constexpr int kPixelsPerUnit = 2;

// The kinds that the space key presses and that can report a default style.
bool IsButton(ControlKind kind) {
  return kind == ControlKind::kPushButton || kind == ControlKind::kDefaultPushButton ||
         kind == ControlKind::kCheckBox || kind == ControlKind::kRadioButton ||
         kind == ControlKind::kOwnerDraw;
}

}  // namespace

ScriptedWindow::ScriptedWindow(WindowHandle handle, WindowHandle parent,
                               const DialogTemplate* dialog, Procedure procedure)
    : handle_(handle), parent_(parent), procedure_(std::move(procedure)) {
  if (dialog == nullptr) return;
  name_ = dialog->name;
  caption = dialog->caption;
  // A template of 100 x 50 units gives bounds of 200 x 100 pixels at the origin.
  bounds_ = {0, 0, dialog->width * kPixelsPerUnit, dialog->height * kPixelsPerUnit};
  for (const ControlTemplate& source : dialog->controls) {
    // Controls with id -1 are not kept, so At aborts for that id as for an unknown one.
    if (source.id == -1) continue;
    Control control;
    control.source = source;
    control.text = source.text;
    control.enabled = (source.style & kStyleDisabled) == 0;
    control.default_style = source.kind == ControlKind::kDefaultPushButton;
    // With several default push buttons the first in template order wins; 0 means none yet.
    if (control.default_style && default_button_ == 0) default_button_ = source.id;
    controls_[source.id] = control;
  }
}

ScriptedWindow::Control& ScriptedWindow::At(int id) {
  auto it = controls_.find(id);
  if (it == controls_.end()) {
    // A wrong id stops the test run at once, with the dialog's name, instead of yielding a made-up
    // control.
    std::fprintf(stderr, "dialog %s has no control %d\n", name_.c_str(), id);
    std::abort();
  }
  return it->second;
}

const ScriptedWindow::Control& ScriptedWindow::At(int id) const {
  return const_cast<ScriptedWindow*>(this)->At(id);
}

intptr_t ScriptedWindow::Send(const Message& message) {
  // The procedure runs inside this call and may change controls or end the window before it
  // returns.
  return procedure_ ? procedure_(*this, message) : 0;
}

void ScriptedWindow::Notify(int id, int notification) {
  Send(Message{MessageKind::kCommand, id, notification});
}

// Filters character by character, then hands the rest to Paste, so upper-casing and the limit
// apply to typed text as well. The result replaces the whole text; nothing is appended.
void ScriptedWindow::Type(int id, std::string_view text) {
  Control& control = At(id);
  if (control.scroll_text) return;
  std::string typed;
  for (char c : text) {
    uint16_t code = static_cast<unsigned char>(c);
    // The filter may replace a character as well as drop it.
    if (control.filter) code = control.filter(code);
    if (code != 0) typed += static_cast<char>(code);
  }
  Paste(id, typed);
}

void ScriptedWindow::Paste(int id, std::string_view text) {
  Control& control = At(id);
  std::string typed(text);
  if (control.source.style & kEditUpperCase)
    for (char& c : typed)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  // A limit of 0 means unlimited. With a limit of 3, "abcd" becomes "abc".
  if (control.limit != 0 && typed.size() > control.limit) typed.resize(control.limit);
  SetText(id, typed);
}

void ScriptedWindow::Press(int id) {
  // A user cannot click a disabled button or one in a dialog that has ended, so no message is
  // sent.
  if (ended_ || !At(id).enabled) return;
  // Check boxes and radio buttons are plain ones: the procedure sets the marks.
  Notify(id, kButtonClicked);
}

void ScriptedWindow::SelectRow(int id, int index) { SelectRows(id, {index}); }

// Replaces the whole selection and sends one notification for all rows together. An index outside
// the list throws from at().
void ScriptedWindow::SelectRows(int id, const std::vector<int>& indices) {
  Control& control = At(id);
  std::fill(control.selected.begin(), control.selected.end(), false);
  for (int index : indices) control.selected.at(static_cast<size_t>(index)) = true;
  if (!indices.empty()) control.caret = indices.back();
  Notify(id, kListSelectionChange);
}

void ScriptedWindow::DoubleClickRow(int id, int index) {
  // The selection change is sent before the double click, so a handler of the latter finds the row
  // already selected.
  SelectRow(id, index);
  Notify(id, kListDoubleClick);
}

void ScriptedWindow::SetCharFilter(int id, std::function<uint16_t(uint16_t)> filter) {
  At(id).filter = std::move(filter);
}

void ScriptedWindow::MakeScrollText(int id) { At(id).scroll_text = true; }

void ScriptedWindow::CollapseSelectionOnFocusOut(int id) { At(id).collapse_on_focus_out = true; }

void ScriptedWindow::SetKeyFilter(int id, std::function<bool(int)> filter) {
  At(id).key_filter = std::move(filter);
}

void ScriptedWindow::PressKey(int key) {
  // The focused control's filter sees the key before the dialog does and can keep Escape or Return
  // from it.
  if (focus_ != 0 && At(focus_).key_filter && At(focus_).key_filter(key)) return;
  if (key == kKeyEscape) {
    // Sent whether or not the dialog has a cancel button. The last value marks the command as not
    // coming from a control, unlike the one Press sends.
    Send(Message{MessageKind::kCommand, kIdCancel, kButtonClicked, 0, 0, 0, false});
  } else if (key == kKeyReturn && default_button_ != 0 && IsEnabled(default_button_)) {
    Send(Message{MessageKind::kCommand, default_button_, kButtonClicked, 0, 0, 0, false});
  } else if (key == kKeySpace && focus_ != 0 && IsButton(At(focus_).source.kind)) {
    Press(focus_);
  }
}

void ScriptedWindow::Draw(int id, Painter& painter, int width, int height) {
  Message message{MessageKind::kDrawItem, id, 0, width, height};
  message.painter = &painter;
  Send(message);
}

// The user's way to move the focus: it notifies edits and list boxes, while SetFocus, used by the
// procedure, sends nothing.
void ScriptedWindow::Focus(int id) {
  if (At(id).scroll_text) return;  // the focus stays where it was
  SetFocus(id);
  ControlKind kind = At(id).source.kind;
  if (kind == ControlKind::kEdit) Notify(id, kEditSetFocus);
  if (kind == ControlKind::kListBox) Notify(id, kListSetFocus);
}

std::vector<std::string> ScriptedWindow::ListRows(int id) const { return At(id).rows; }

std::vector<int> ScriptedWindow::SelectedRows(int id) const {
  std::vector<int> rows;
  const Control& control = At(id);
  for (size_t i = 0; i < control.selected.size(); ++i)
    if (control.selected[i]) rows.push_back(static_cast<int>(i));
  return rows;
}

bool ScriptedWindow::redraw_on(int id) const { return At(id).redraw; }
std::pair<int, int> ScriptedWindow::TextSelection(int id) const {
  return {At(id).selection_from, At(id).selection_to};
}
size_t ScriptedWindow::TextLimit(int id) const { return At(id).limit; }
void ScriptedWindow::SetVisibleRows(int id, int rows) { At(id).visible_rows = rows; }
const std::vector<int>& ScriptedWindow::TabStops(int id) const { return At(id).tab_stops; }

bool ScriptedWindow::HasControl(int id) const { return controls_.count(id) != 0; }

// The procedure can run again before this returns, so a kEditChange handler that sets the same
// edit must stop at some point.
void ScriptedWindow::SetText(int id, std::string_view text) {
  Control& control = At(id);
  control.text = std::string(text);
  // As on the desktop, an edit reports every change of its text, also one
  // made by the program.
  if (control.source.kind == ControlKind::kEdit) Notify(id, kEditChange);
}

// The size counts a terminator, as for a character buffer: size 5 returns at most 4 characters.
std::string ScriptedWindow::GetText(int id, size_t size) const {
  if (size == 0) return {};
  return At(id).text.substr(0, size - 1);
}

void ScriptedWindow::SetTextLimit(int id, size_t limit) { At(id).limit = limit; }

void ScriptedWindow::SetChecked(int id, bool checked) { At(id).checked = checked; }
bool ScriptedWindow::IsChecked(int id) const { return At(id).checked; }

void ScriptedWindow::Enable(int id, bool enable) {
  At(id).enabled = enable;
  // A disabled control cannot keep the focus, or PressKey would still pass keys to its filter.
  if (!enable && focus_ == id) focus_ = 0;
}
bool ScriptedWindow::IsEnabled(int id) const { return At(id).enabled; }

void ScriptedWindow::SetFocus(int id) {
  if (id != 0 && !HasControl(id)) return;
  // Setting the focus to the control that already has it keeps its selection; moving to another or
  // to 0 collapses it.
  if (focus_ != id && focus_ != 0 && At(focus_).collapse_on_focus_out)
    At(focus_).selection_from = At(focus_).selection_to = 0;
  focus_ = id;
}

void ScriptedWindow::SelectText(int id, int from, int to) {
  Control& control = At(id);
  int length = static_cast<int>(control.text.size());
  // Ends past the text are cut to its length: 0 to 100 in a text of 5 selects 0 to 5.
  control.selection_from = std::min(from, length);
  control.selection_to = std::min(to, length);
}

void ScriptedWindow::SetButtonDefaultStyle(int id, bool default_style) {
  At(id).default_style = default_style;
}
bool ScriptedWindow::HasButtonDefaultStyle(int id) const {
  return IsButton(At(id).source.kind) && At(id).default_style;
}

// Rows and selection flags run in parallel, one flag per row, so both are cleared together.
void ScriptedWindow::ListClear(int id) {
  Control& control = At(id);
  control.rows.clear();
  control.selected.clear();
  control.caret = control.top = 0;
}

int ScriptedWindow::ListAdd(int id, std::string_view row) {
  Control& control = At(id);
  auto position = control.rows.end();
  // A sorted list places a row after its equals: adding "b" to "a", "b", "c" gives index 2.
  if (control.source.style & kListSorted)
    position = std::upper_bound(control.rows.begin(), control.rows.end(), std::string(row));
  // The index must be taken before the insert, which invalidates the iterator. The flag goes in at
  // the same index, so later rows keep their own selection.
  auto index = position - control.rows.begin();
  control.rows.insert(position, std::string(row));
  control.selected.insert(control.selected.begin() + index, false);
  return static_cast<int>(index);
}

int ScriptedWindow::ListCount(int id) const { return static_cast<int>(At(id).rows.size()); }

std::string ScriptedWindow::ListText(int id, int index) const {
  const Control& control = At(id);
  if (index < 0 || index >= static_cast<int>(control.rows.size())) return {};
  return control.rows[static_cast<size_t>(index)];
}

void ScriptedWindow::ListSetSelected(int id, int index, bool selected) {
  Control& control = At(id);
  bool multiple = control.source.style & (kListMultipleSelection | kListExtendedSelection);
  // A negative index sets or clears all rows at once.
  if (index < 0) {
    std::fill(control.selected.begin(), control.selected.end(), selected);
    return;
  }
  if (index >= static_cast<int>(control.selected.size())) return;
  // In a single-selection list the other rows lose their mark first, so at most this one remains
  // selected.
  if (!multiple) std::fill(control.selected.begin(), control.selected.end(), false);
  control.selected[static_cast<size_t>(index)] = selected;
}

bool ScriptedWindow::ListIsSelected(int id, int index) const {
  const Control& control = At(id);
  return index >= 0 && index < static_cast<int>(control.selected.size()) &&
         control.selected[static_cast<size_t>(index)];
}

void ScriptedWindow::ListSetCaret(int id, int index) { At(id).caret = index; }
int ScriptedWindow::ListTopIndex(int id) const { return At(id).top; }
void ScriptedWindow::ListSetTopIndex(int id, int index) {
  Control& control = At(id);
  // The inner maximum keeps the upper bound at 0 for an empty list, since clamp needs bounds in
  // order.
  control.top = std::clamp(index, 0, std::max(0, static_cast<int>(control.rows.size()) - 1));
}
int ScriptedWindow::ListVisibleRows(int id) const { return At(id).visible_rows; }
void ScriptedWindow::SetTabStops(int id, const std::vector<int>& stops) {
  At(id).tab_stops = stops;
}
void ScriptedWindow::ListSetRedraw(int id, bool redraw) { At(id).redraw = redraw; }

void ScriptedWindow::Move(int x, int y) {
  // The new rectangle is complete before it is assigned, so width and height still come from the
  // old bounds.
  bounds_ = {x, y, x + bounds_.Width(), y + bounds_.Height()};
}

void ScriptedWindow::ResizeClient(int width, int height) {
  bounds_.right = bounds_.left + width;
  bounds_.bottom = bounds_.top + height;
  // The procedure learns the new size after the bounds hold it, and can lay out its controls from
  // either.
  Send(Message{MessageKind::kSize, 0, 0, width, height, kSizeRestored});
}

bool ScriptedWindow::IsMenuItemEnabled(int command) const {
  auto it = menu_disabled_.find(command);
  // Commands never switched on or off have no entry and count as enabled.
  return it == menu_disabled_.end() || !it->second;
}

void ScriptedWindow::End(intptr_t result) {
  // Only marks the window and keeps the result; the window must survive until the running
  // procedure and script have returned.
  ended_ = true;
  result_ = result;
}

int ScriptedWindowing::MessageBox(const MessageBoxRequest& request) {
  shown.push_back(request);
  if (!answers.empty()) {
    int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  if (request.buttons == MessageButtons::kOkCancel && request.default_button == 2) return kIdCancel;
  return kIdOk;
}

void ScriptedWindowing::RegisterWindowClass(const std::string& name, PaintProcedure paint) {
  classes_[name] = std::move(paint);
}

const PaintProcedure* ScriptedWindowing::WindowClass(const std::string& name) const {
  auto it = classes_.find(name);
  return it == classes_.end() ? nullptr : &it->second;
}

ScriptedWindow* ScriptedWindowing::Add(WindowHandle parent, const DialogTemplate* dialog,
                                       Procedure procedure) {
  // Each window is allocated on its own, so pointers handed out stay valid when a nested dialog
  // adds another window.
  windows_.push_back(
      std::make_unique<ScriptedWindow>(next_handle_++, parent, dialog, std::move(procedure)));
  return windows_.back().get();
}

ScriptedWindow* ScriptedWindowing::Find(WindowHandle handle) {
  for (auto& window : windows_)
    if (window->handle() == handle) return window.get();
  return nullptr;
}

intptr_t ScriptedWindowing::RunModalDialog(const DialogTemplate& dialog, Procedure procedure,
                                           WindowHandle owner) {
  dialogs_run.push_back(dialog.name);
  // Without an owner the main window becomes the parent, or 0 when there is none.
  ScriptedWindow* window =
      Add(owner ? owner : (main_window_ ? main_window_->handle() : 0), &dialog, procedure);
  window->Send(Message{MessageKind::kInitDialog});
  auto& queue = scripts_[dialog.name];
  if (!queue.empty()) {
    // The script is copied and removed before it runs, so a nested run of the same dialog takes
    // the next one.
    Script script = queue.front();
    queue.pop_front();
    // A dialog that ended during kInitDialog still uses up its script, but the script is not run.
    if (!window->ended()) script(*window);
  }
  // Stands for a user who cancels, so a dialog without a script does not stay open.
  if (!window->ended()) window->Send(Message{MessageKind::kCommand, kIdCancel, kButtonClicked});
  // Must be read before DestroyWindow frees the window. A procedure that ignored the cancel yields
  // 0.
  intptr_t result = window->ended() ? window->result() : 0;
  DestroyWindow(window);
  return result;
}

Window* ScriptedWindowing::CreateModelessDialog(const DialogTemplate& dialog, Procedure procedure,
                                                WindowHandle owner) {
  ScriptedWindow* window = Add(owner, &dialog, std::move(procedure));
  window->Send(Message{MessageKind::kInitDialog});
  return window;
}

void ScriptedWindowing::DestroyWindow(Window* window) {
  // Frees the window without sending it anything; PostClose sends kDestroy itself beforehand.
  std::erase_if(windows_, [window](const auto& owned) { return owned.get() == window; });
  if (window == main_window_) main_window_ = nullptr;
}

void ScriptedWindowing::PostClose(WindowHandle handle) {
  ScriptedWindow* window = Find(handle);
  // An answer of 1 to kClose keeps the window open; an unknown handle is ignored.
  if (window == nullptr || window->Send(Message{MessageKind::kClose}) == 1) return;
  window->Send(Message{MessageKind::kDestroy});
  DestroyWindow(window);
}

Window* ScriptedWindowing::CreateMainWindow(const MainWindowTemplate& main_template,
                                            Procedure procedure) {
  // Built without a template, the main window has no controls and gets no kInitDialog.
  main_window_ = Add(0, nullptr, std::move(procedure));
  main_window_->caption = main_template.title;
  return main_window_;
}

}  // namespace platform
