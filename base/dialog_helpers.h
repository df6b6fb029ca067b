// What every dialog shares: how it is run, where it is placed, how a refused
// field gets the focus, and the two input filters.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/windowing.h"

namespace shell {

// The user-interface side that the subsystems share.
struct Desktop {
  platform::Windowing& ui;
  platform::WindowHandle main_window = 0;
  // The one status window of a running compression or transmission; 0 for none.
  platform::WindowHandle status_window = 0;
  platform::Window* StatusWindow() const {
    return status_window == 0 ? nullptr : ui.FindWindow(status_window);
  }
};

// Runs the named template modally over the active window; the dialog's result.
intptr_t RunModalDialog(Desktop& desktop, std::string_view template_name,
                        platform::Procedure procedure);

// Centres the dialog on its parent (or the main window), kept on the screen.
void CentreDialog(Desktop& desktop, platform::Window& dialog);

// The end of a procedure's command handling: Cancel ends the dialog with 0
// (handled, 1); any other command is left unhandled (0).
intptr_t EndOnCancel(platform::Window& dialog, int command);

// Focus on the control with all of its text selected.
void FocusField(platform::Window& dialog, int id);

// The digits-only filter: any character but 0-9 and backspace becomes 0.
uint16_t SCPROCEDITNUMERIC(uint16_t character);
void InstallNumericFilter(platform::Window& dialog, int id);
// The read-only scrolling display (the transmission summary).
void InstallScrollTextFilter(platform::Window& dialog, int id);

}  // namespace shell
