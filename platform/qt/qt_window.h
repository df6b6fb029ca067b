// One window of the Qt backend: a dialog built from its template, or the main
// window, with its controls addressed by id.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/windowing.h"

// Declares the window that stands between Qt's widgets and a window procedure. Construction only
// stores the handles and the procedure; BuildDialog or BuildMain must run before there is a widget
// or a control to work on. From then on events come in through Command, HandleDialogKey and
// Deliver, while the overrides of Window let the procedure act on controls by id. Both sides share
// controls_, the map from id to template and widget.
class QAction;
class QMainWindow;

namespace platform {

class QtWindowing;

class QtWindow final : public Window {
 public:
  // The kind decides the frame: kModal and kModeless get a DialogFrame, kChild a ChildFrame inside
  // another widget, kMain the MainFrame. It also decides how the destructor disposes of it.
  enum class Kind { kModal, kModeless, kChild, kMain };

  QtWindow(QtWindowing& service, WindowHandle handle, WindowHandle parent, Kind kind,
           Procedure procedure);
  ~QtWindow() override;

  // Builds the widgets of a dialog template inside parent_widget (a top-level
  // dialog when it is null).
  void BuildDialog(const DialogTemplate& dialog, QWidget* parent_widget);
  void BuildMain(const MainWindowTemplate& main_template);
  intptr_t Deliver(const Message& message);
  void Command(int id, int notification, bool from_control);
  void ApplyPendingFocus();
  void UpdateMinimumSize();
  // Null before the window is built and again once Qt has destroyed the frame.
  QWidget* widget() const { return widget_; }
  Kind kind() const { return kind_; }
  // DialogFrame asks this before it lets a close or reject through.
  bool ended() const { return ended_; }
  intptr_t result() const { return result_; }
  // Four horizontal units make one average character and eight vertical units one font height. The
  // division rounds down: with base_x_ 7, 50 units are 87 pixels; with base_y_ 16, 14 units are
  // 28.
  int DialogUnitsX(int units) const { return units * base_x_ / 4; }
  int DialogUnitsY(int units) const { return units * base_y_ / 8; }
  // Keyboard of a dialog: Enter presses the default button, Esc is Cancel.
  bool HandleDialogKey(int key);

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
  int FocusedControl() const override;
  void SelectText(int id, int from, int to) override;
  void SetButtonDefaultStyle(int id, bool default_style) override;
  bool HasButtonDefaultStyle(int id) const override;
  void SetDefaultButton(int id) override;
  int DefaultButton() const override { return default_button_; }
  void Redraw(int id) override;
  void SetCharFilter(int id, std::function<uint16_t(uint16_t)> filter) override;
  void MakeScrollText(int id) override;
  void CollapseSelectionOnFocusOut(int id) override;
  void SetKeyFilter(int id, std::function<bool(int key)> filter) override;
  void EnableWindow(bool enable) override;
  bool IsWindowEnabled() const override;
  void ListClear(int id) override;
  int ListAdd(int id, std::string_view row) override;
  Rect ControlBounds(int id) const override;
  void SetStatusText(std::string_view text) override;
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
  void SetPicture(int id, std::string_view png) override;
  Rect Bounds() const override;
  void Move(int x, int y) override;
  Size ClientSize() const override;
  void ResizeClient(int width, int height) override;
  void Show() override;
  WindowHandle parent() const override { return parent_; }
  void EnableMenuItem(int command, bool enable) override;
  bool IsMenuItemEnabled(int command) const override;
  void End(intptr_t result) override;

 private:
  struct Control {
    // A copy, so the control's kind, style and id remain known after the template is gone.
    ControlTemplate source;
    QPointer<QWidget> widget;
    // The control's event watcher points at this very field, so the entry must stay in the map as
    // long as the widget lives.
    std::function<uint16_t(uint16_t)> filter;
  };
  QWidget* At(int id) const;
  const Control* Find(int id) const;
  QWidget* MakeControl(const ControlTemplate& source, QWidget* parent);
  void ConnectControl(Control& control);

  // Held by reference, so the service must outlive its windows.
  QtWindowing& service_;
  WindowHandle handle_;
  WindowHandle parent_;
  Kind kind_;
  Procedure procedure_;
  QPointer<QWidget> widget_;
  QMainWindow* main_window_ = nullptr;
  // For dialogs the same widget as widget_, for the main window its central area. Not owned.
  QWidget* client_ = nullptr;  // where controls and child dialogs live
  std::map<int, Control> controls_;
  // The controls that follow a resized dialog, with where they were laid out.
  struct Anchored {
    QPointer<QWidget> widget;
    QRect designed;
    uint32_t anchors;
  };
  // Filled while the dialog is built, and only with controls whose template names an anchor.
  // Controls without an id can be among them.
  std::vector<Anchored> anchored_;
  QSize designed_size_;
  std::map<int, QAction*> menu_items_;
  // 0 means there is none, and Enter then sends kIdOk.
  int default_button_ = 0;
  // The control that ApplyPendingFocus is to focus; -1 when nothing is waiting.
  int pending_focus_ = -1;
  // Pixel size of an average character of the dialog font. BuildDialog replaces these starting
  // values with measured ones; BuildMain leaves them.
  int base_x_ = 8, base_y_ = 16;
  bool quiet_ = false;  // changes made by the program notify no list selection
  bool window_enabled_ = true;
  bool ended_ = false;
  intptr_t result_ = 0;
};

}  // namespace platform
