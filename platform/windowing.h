// The windowing part of the user-interface service.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/dialog_template.h"
#include "platform/user_interface.h"
#include "platform/window.h"

namespace platform {

class Windowing;

// A task that runs in the background for as long as its handle lives.
class BackgroundTask {
 public:
  BackgroundTask() = default;
  BackgroundTask(Windowing& ui, int id) : ui_(&ui), id_(id) {}
  BackgroundTask(BackgroundTask&& other) noexcept
      : ui_(std::exchange(other.ui_, nullptr)), id_(other.id_) {}
  BackgroundTask& operator=(BackgroundTask&& other) noexcept {
    if (this != &other) {
      Stop();
      ui_ = std::exchange(other.ui_, nullptr);
      id_ = other.id_;
    }
    return *this;
  }
  BackgroundTask(const BackgroundTask&) = delete;
  BackgroundTask& operator=(const BackgroundTask&) = delete;
  ~BackgroundTask() { Stop(); }
  void Stop();

 private:
  Windowing* ui_ = nullptr;
  int id_ = 0;
};

struct IconColour {
  char code;
  unsigned char red, green, blue;
};

struct MainWindowTemplate {
  std::string title;
  MenuTemplate menu;
  std::vector<Accelerator> accelerators;
  // One text per row, one character per pixel (see resources/icon.h), and
  // the colour of each character; others are transparent.
  std::vector<std::string> icon;
  std::vector<IconColour> icon_palette;
};

class Windowing : public UserInterface {
 public:
  // Registers the painting of a window class that templates name in kCustom
  // controls; a click into such a window sends the dialog command 1 (OK).
  virtual void RegisterWindowClass(const std::string& name, PaintProcedure paint) = 0;

  // Runs the dialog modally over owner (0: the active window) and returns
  // what its procedure passed to End.
  virtual intptr_t RunModalDialog(const DialogTemplate& dialog, Procedure procedure,
                                  WindowHandle owner) = 0;
  // A modeless dialog; a child template is placed inside owner's client area.
  virtual Window* CreateModelessDialog(const DialogTemplate& dialog, Procedure procedure,
                                       WindowHandle owner) = 0;
  virtual void DestroyWindow(Window* window) = 0;

  virtual Window* CreateMainWindow(const MainWindowTemplate& main_template,
                                   Procedure procedure) = 0;
  virtual Window* FindWindow(WindowHandle handle) = 0;
  // Asks the window to close, as its close box does: its procedure gets
  // kClose, and unless it answers 1 the window is destroyed (kDestroy).
  virtual void PostClose(WindowHandle handle) = 0;
  // Runs until the main window is destroyed; returns the quit code.
  virtual int RunMessageLoop() = 0;
  virtual void PostQuit(int code) = 0;
  // Serves pending input and painting, then returns (the pump of a running Send).
  virtual void PumpMessages() = 0;
  // Sleeps until input arrives or ms have passed, serving what arrives: a
  // polling loop calls it instead of spinning on PumpMessages.
  virtual void WaitForInput(int ms) = 0;
  // Runs task about every 100 ms from then on, between the events of the
  // message loop and of modal dialogs and in the pumps of a running Send
  // (work that runs without a pump, a file copy, delays it), until the
  // handle goes.
  [[nodiscard]] virtual BackgroundTask AddBackgroundTask(std::function<void()> task) = 0;
  // Called by the handle.
  virtual void RemoveBackgroundTask(int id) = 0;

  // Shows (true) or restores the previous cursor; returns the previous state.
  virtual bool SetWaitCursor(bool wait) = 0;
  virtual bool SetClipboardText(std::string_view text) = 0;
  // Whether a window of this program is the one the user works in.
  virtual bool HasActiveWindow() const = 0;
  // A desktop notification (org.freedesktop.Notifications on the session
  // bus); nothing where no notification service runs.
  virtual void Notify(const std::string& summary, const std::string& body) = 0;
  // The window's task-bar entry asks for the user's attention.
  virtual void RequestAttention(WindowHandle window) = 0;
  // The directory whose files the window lists: a file that appears in it or
  // leaves it is told to the window (kDirectoryChanged). Another call
  // watches another directory instead; an empty one stops.
  virtual void WatchDirectory(WindowHandle window, const std::string& directory) = 0;
  // The desktop's own directory chooser over owner, opened at start; the
  // chosen directory, or nothing when the user cancelled.
  virtual std::optional<std::string> ChooseDirectory(WindowHandle owner, const std::string& title,
                                                     const std::string& start) = 0;
  // While captured, every mouse click goes to the window (a running
  // transmission's status window); nullptr releases the capture.
  virtual void CaptureMouse(Window* window) = 0;
  virtual Size ScreenSize() const = 0;
  // The part of the screen a window may take (without the desktop's panels),
  // in the units windows are placed in.
  virtual Rect AvailableArea() const = 0;
};

inline void BackgroundTask::Stop() {
  if (ui_ != nullptr) std::exchange(ui_, nullptr)->RemoveBackgroundTask(id_);
}

}  // namespace platform
