// The user interface on Qt 6 Widgets: templates become real widgets placed
// by dialog units of the dialog font, and their events reach the procedures.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/windowing.h"

class QApplication;
class QFileSystemWatcher;
class QSocketNotifier;
class QTimer;
class QWidget;

namespace platform {

class QtWindow;

class QtWindowing final : public Windowing {
 public:
  QtWindowing(int& argc, char** argv);
  ~QtWindowing() override;

  int MessageBox(const MessageBoxRequest& request) override;
  void RegisterWindowClass(const std::string& name, PaintProcedure paint) override;
  intptr_t RunModalDialog(const DialogTemplate& dialog, Procedure procedure,
                          WindowHandle owner) override;
  Window* CreateModelessDialog(const DialogTemplate& dialog, Procedure procedure,
                               WindowHandle owner) override;
  void DestroyWindow(Window* window) override;
  Window* CreateMainWindow(const MainWindowTemplate& main_template, Procedure procedure) override;
  Window* FindWindow(WindowHandle handle) override;
  void PostClose(WindowHandle handle) override;
  int RunMessageLoop() override;
  void PostQuit(int code) override;
  void PumpMessages() override;
  void WaitForInput(int ms) override;
  BackgroundTask AddBackgroundTask(std::function<void()> task) override;
  void RemoveBackgroundTask(int id) override;
  bool SetWaitCursor(bool wait) override;
  bool SetClipboardText(std::string_view text) override;
  bool HasActiveWindow() const override;
  void Notify(const std::string& summary, const std::string& body) override;
  void RequestAttention(WindowHandle window) override;
  void WatchDirectory(WindowHandle window, const std::string& directory) override;
  std::optional<std::string> ChooseDirectory(WindowHandle owner, const std::string& title,
                                             const std::string& start) override;
  Size ScreenSize() const override;
  Rect AvailableArea() const override;
  void CaptureMouse(Window* window) override;

  // SIGTERM and SIGHUP end the program as the user would: Cancel in an open
  // status window (the order ends and cleans up), then open dialogs closed,
  // then the main window closed (its settings saved).
  void EndOnTerminate();

  // The widget of a window, for tests and screenshots.
  QWidget* WidgetOf(WindowHandle handle);
  const PaintProcedure* WindowClass(const std::string& name) const;

 private:
  QtWindow* Register(std::unique_ptr<QtWindow> window);
  QWidget* OwnerWidget(WindowHandle owner);

  std::unique_ptr<QApplication> application_;
  std::map<int, std::unique_ptr<QTimer>> background_;
  int next_task_ = 1;
  std::map<WindowHandle, std::unique_ptr<QtWindow>> windows_;
  std::map<std::string, PaintProcedure> classes_;
  WindowHandle next_handle_ = 1;
  WindowHandle main_handle_ = 0;
  // The end a signal asked for, a step at each tick.
  void EndStep();
  std::unique_ptr<QSocketNotifier> terminate_notifier_;
  std::unique_ptr<QTimer> ending_;
  std::set<WindowHandle> cancelled_;
  bool wait_cursor_ = false;
  QWidget* captured_ = nullptr;
  std::unique_ptr<QFileSystemWatcher> watcher_;
  WindowHandle watching_ = 0;
};

}  // namespace platform
