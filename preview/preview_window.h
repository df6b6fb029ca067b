// View → Preview: a window beside the main window with the first page of
// the selected file. It never waits for Ghostscript: the renderer draws
// beside the program and the window takes the picture at its next tick.
#pragma once

#include <string>

#include "platform/window.h"
#include "preview/preview_renderer.h"
#include "base/dialog_helpers.h"

namespace preview {

class PreviewWindow {
 public:
  PreviewWindow(shell::Desktop& desktop, PreviewRenderer& renderer)
      : desktop_(desktop), renderer_(renderer) {}
  ~PreviewWindow() { Hide(); }

  // Shown when hidden, hidden when shown.
  void Toggle();
  void Show();
  void Hide();
  bool shown() const { return window_ != 0; }
  platform::WindowHandle handle() const { return window_; }
  // The file now selected in the list; empty for none.
  void SelectionChanged(const std::string& path);
  // The program's background tick: a finished picture shown, a requested
  // close carried out.
  void Tick();

 private:
  platform::Window* Window() const;

  shell::Desktop& desktop_;
  PreviewRenderer& renderer_;
  platform::WindowHandle window_ = 0;
  bool close_requested_ = false;
  std::string selected_;
};

}  // namespace preview
