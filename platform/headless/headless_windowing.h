// The user interface without a display, for `tozuk send` and for tests:
// dialogs are built from their templates as state, an answer given by the
// caller for each template fills and presses their controls when they open,
// and message boxes go to a sink. Procedures see the same messages as on the
// desktop. A control or dialog that has no place here is reported to the
// sink, never a crash.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/windowing.h"

namespace platform {

// Where message boxes and the backend's own errors go.
class MessageSink {
 public:
  virtual ~MessageSink() = default;
  // Shows the box and returns the code of the button pressed.
  virtual int Show(const MessageBoxRequest& request) = 0;
  // A procedure addressed something that is not there, or a dialog had no
  // answer: a fault of the program or of its caller.
  virtual void Error(std::string_view text) = 0;
};

// A program run from a shell: a plain note (what the order achieved) goes to
// standard output, warnings, questions and errors to standard error, each on
// its own line prefixed with the program's name; a question takes its
// default button.
class ConsoleSink final : public MessageSink {
 public:
  // How a message's text is written, so that what it holds of the outside
  // (a file's name) cannot drive the terminal; as it is where not given.
  using Shown = std::function<std::string(std::string_view text)>;
  // quiet: plain notes are not shown, only warnings and errors.
  explicit ConsoleSink(std::string program, bool quiet = false, Shown shown = {})
      : program_(std::move(program)), quiet_(quiet), shown_(std::move(shown)) {}
  int Show(const MessageBoxRequest& request) override;
  void Error(std::string_view text) override;
  int errors() const { return errors_; }

 private:
  std::string program_;
  bool quiet_ = false;
  Shown shown_;
  int errors_ = 0;
};

// The button a message box takes when nobody presses one.
int DefaultAnswer(const MessageBoxRequest& request);

class HeadlessWindow final : public Window {
 public:
  HeadlessWindow(WindowHandle handle, WindowHandle parent, const DialogTemplate* dialog,
                 Procedure procedure, std::function<void(std::string_view)> report_error = {});

  // What a user does; each delivers the notification the desktop would.
  void Type(int id, std::string_view text);   // replaces the text, as typing over a selection
  void Paste(int id, std::string_view text);  // replaces the text without the typing filter
  void Press(int id);                         // ignored when the control is disabled
  void Click(int id) { Press(id); }
  void SelectRow(int id, int index);  // the only selected row
  void SelectRows(int id, const std::vector<int>& indices);
  void DoubleClickRow(int id, int index);
  void Focus(int id);
  // A key on the focused control: space presses a focused button, Return
  // the default button, Escape is Cancel; a key filter may swallow it first.
  void PressKey(int key);
  // Paints an owner-drawn control through its procedure.
  void Draw(int id, Painter& painter, int width, int height);
  intptr_t Send(const Message& message);

  bool ended() const { return ended_; }
  bool modeless() const { return modeless_; }
  void set_modeless(bool modeless) { modeless_ = modeless; }
  intptr_t result() const { return result_; }
  const std::string& name() const { return name_; }
  std::vector<std::string> ListRows(int id) const;
  std::vector<int> SelectedRows(int id) const;
  bool redraw_on(int id) const;
  std::pair<int, int> TextSelection(int id) const;
  size_t TextLimit(int id) const;
  void SetVisibleRows(int id, int rows);
  const std::vector<int>& TabStops(int id) const;
  // The PNG a picture control shows; empty when none.
  std::string Picture(int id) const {
    auto found = pictures_.find(id);
    return found == pictures_.end() ? std::string() : found->second;
  }
  std::string caption;

  // Window
  WindowHandle handle() const override { return handle_; }
  bool HasControl(int id) const override;
  void SetText(int id, std::string_view text) override;
  std::string GetText(int id, size_t size) const override;
  void SetTextLimit(int id, size_t limit) override;
  void SetChecked(int id, bool checked) override;
  bool IsChecked(int id) const override;
  void Enable(int id, bool enable) override;
  bool IsEnabled(int id) const override;
  void SetFocus(int id) override;
  int FocusedControl() const override { return focus_; }
  void SelectText(int id, int from, int to) override;
  void SetButtonDefaultStyle(int id, bool default_style) override;
  bool HasButtonDefaultStyle(int id) const override;
  void SetDefaultButton(int id) override { default_button_ = id; }
  int DefaultButton() const override { return default_button_; }
  void Redraw(int) override {}
  void SetCharFilter(int id, std::function<uint16_t(uint16_t)> filter) override;
  void MakeScrollText(int id) override;
  void CollapseSelectionOnFocusOut(int id) override;
  void SetKeyFilter(int id, std::function<bool(int key)> filter) override;
  void EnableWindow(bool enable) override { window_enabled_ = enable; }
  bool IsWindowEnabled() const override { return window_enabled_; }
  void ListClear(int id) override;
  int ListAdd(int id, std::string_view row) override;
  int ListCount(int id) const override;
  std::string ListText(int id, int index) const override;
  void ListSetSelected(int id, int index, bool selected) override;
  bool ListIsSelected(int id, int index) const override;
  void ListSetCaret(int id, int index) override;
  int ListTopIndex(int id) const override;
  void ListSetTopIndex(int id, int index) override;
  int ListVisibleRows(int id) const override;
  void SetTabStops(int id, const std::vector<int>& stops) override;
  void ListSetRedraw(int id, bool redraw) override;
  void SetPicture(int id, std::string_view png) override { pictures_[id] = std::string(png); }
  Rect Bounds() const override { return bounds_; }
  Rect ControlBounds(int id) const override;
  void SetStatusText(std::string_view text) override { status_text_ = std::string(text); }
  const std::string& status_text() const { return status_text_; }
  void Move(int x, int y) override;
  Size ClientSize() const override { return {bounds_.Width(), bounds_.Height()}; }
  void ResizeClient(int width, int height) override;
  void Show() override { visible_ = true; }
  WindowHandle parent() const override { return parent_; }
  void EnableMenuItem(int command, bool enable) override { menu_disabled_[command] = !enable; }
  bool IsMenuItemEnabled(int command) const override;
  void End(intptr_t result) override;

 private:
  struct Control {
    ControlTemplate source;
    std::string text;
    size_t limit = 0;  // 0: none
    bool checked = false;
    bool enabled = true;
    bool default_style = false;
    int selection_from = 0, selection_to = 0;
    std::vector<std::string> rows;
    std::vector<bool> selected;
    int caret = 0, top = 0, visible_rows = 10;
    std::vector<int> tab_stops;
    bool redraw = true;
    std::function<uint16_t(uint16_t)> filter;
    bool scroll_text = false;
    bool collapse_on_focus_out = false;
    std::function<bool(int)> key_filter;
  };
  Control& At(int id);
  const Control& At(int id) const;
  void Notify(int id, int notification);

  WindowHandle handle_;
  WindowHandle parent_;
  std::string name_;
  Procedure procedure_;
  std::map<int, Control> controls_;
  std::map<int, bool> menu_disabled_;
  std::map<int, std::string> pictures_;
  Size designed_;  // the template's size in pixels
  std::string status_text_;
  int focus_ = 0;
  int default_button_ = 0;
  Rect bounds_;
  bool visible_ = false;
  bool window_enabled_ = true;
  bool ended_ = false;
  bool modeless_ = false;
  intptr_t result_ = 0;
  std::function<void(std::string_view)> report_error_;
  Control missing_;  // what a procedure gets for a control that is not there
};

class HeadlessWindowing : public Windowing {
 public:
  // What the caller does in a dialog when it opens: fill, press, end.
  using Answer = std::function<void(HeadlessWindow& dialog)>;

  explicit HeadlessWindowing(MessageSink& sink, std::map<std::string, Answer> answers = {})
      : sink_(sink), answers_(std::move(answers)) {}

  // The answer of the dialogs made from that template from now on; an empty
  // one takes the answer away.
  void SetAnswer(const std::string& dialog, Answer answer) {
    if (answer)
      answers_[dialog] = std::move(answer);
    else
      answers_.erase(dialog);
  }

  HeadlessWindow* main_window() { return main_window_; }
  HeadlessWindow* Find(WindowHandle handle);
  const PaintProcedure* WindowClass(const std::string& name) const;
  const std::string& clipboard() const { return clipboard_; }
  bool wait_cursor() const { return wait_cursor_; }
  Window* captured() const { return captured_; }

  int MessageBox(const MessageBoxRequest& request) override { return sink_.Show(request); }
  void RegisterWindowClass(const std::string& name, PaintProcedure paint) override;
  // The dialog's answer runs after its opening; a dialog its answer left open
  // is cancelled (command 2), as is one without an answer.
  intptr_t RunModalDialog(const DialogTemplate& dialog, Procedure procedure,
                          WindowHandle owner) override;
  Window* CreateModelessDialog(const DialogTemplate& dialog, Procedure procedure,
                               WindowHandle owner) override;
  void DestroyWindow(Window* window) override;
  Window* CreateMainWindow(const MainWindowTemplate& main_template, Procedure procedure) override;
  Window* FindWindow(WindowHandle handle) override { return Find(handle); }
  void PostClose(WindowHandle handle) override;
  int RunMessageLoop() override { return quit_code_; }
  void PostQuit(int code) override { quit_code_ = code; }
  // Without a display only the background tasks run.
  void PumpMessages() override;
  // Sleeps; a signal (Ctrl+C) ends the sleep early.
  void WaitForInput(int ms) override;
  // Run from the pumps and the sleeps, at most every 100 ms.
  BackgroundTask AddBackgroundTask(std::function<void()> task) override {
    background_[next_task_] = std::move(task);
    return BackgroundTask(*this, next_task_++);
  }
  void RemoveBackgroundTask(int id) override { background_.erase(id); }
  bool SetWaitCursor(bool wait) override {
    bool previous = wait_cursor_;
    wait_cursor_ = wait;
    return previous;
  }
  // Whether the user works in a window of the program (tests set it); the
  // notifications and attention requests made.
  bool active = true;
  std::vector<std::pair<std::string, std::string>> notifications;
  std::vector<WindowHandle> attention_requests;
  bool HasActiveWindow() const override { return active; }
  void Notify(const std::string& summary, const std::string& body) override {
    notifications.emplace_back(summary, body);
  }
  void RequestAttention(WindowHandle window) override { attention_requests.push_back(window); }
  void WatchDirectory(WindowHandle window, const std::string& directory) override {
    watched = {window, directory};
  }
  std::pair<WindowHandle, std::string> watched;  // the last directory watched, and by whom
  // What the directory chooser answers; without it the user cancels.
  std::function<std::optional<std::string>(const std::string& start)> directory_chooser;
  std::optional<std::string> ChooseDirectory(WindowHandle, const std::string&,
                                             const std::string& start) override {
    return directory_chooser ? directory_chooser(start) : std::nullopt;
  }
  bool SetClipboardText(std::string_view text) override {
    clipboard_ = text;
    return true;
  }
  Size ScreenSize() const override { return {1024, 768}; }
  Rect AvailableArea() const override { return area_; }
  // A test's screen: its available part.
  void SetAvailableArea(Rect area) { area_ = area; }
  void CaptureMouse(Window* window) override { captured_ = window; }

 protected:
  // Runs the answer for the dialog; false when there is none.
  virtual bool AnswerDialog(HeadlessWindow& dialog);
  MessageSink& sink() { return sink_; }

 private:
  HeadlessWindow* Add(WindowHandle parent, const DialogTemplate* dialog, Procedure procedure);

  void RunBackgroundTasks();

  MessageSink& sink_;
  std::map<int, std::function<void()>> background_;
  int next_task_ = 1;
  std::chrono::steady_clock::time_point background_ran_;
  std::map<std::string, Answer> answers_;
  std::map<std::string, PaintProcedure> classes_;
  std::vector<std::unique_ptr<HeadlessWindow>> windows_;
  HeadlessWindow* main_window_ = nullptr;
  WindowHandle next_handle_ = 1;
  int quit_code_ = 0;
  std::string clipboard_;
  bool wait_cursor_ = false;
  Window* captured_ = nullptr;
  Rect area_{0, 0, 1024, 768};
};

}  // namespace platform
