#include "base/dialog_helpers.h"

#include <algorithm>

#include "resources/dialogs.h"

namespace shell {

intptr_t RunModalDialog(Desktop& desktop, std::string_view template_name,
                        platform::Procedure procedure) {
  const platform::DialogTemplate* dialog = resources::FindDialog(template_name);
  if (dialog == nullptr) return -1;
  return desktop.ui.RunModalDialog(*dialog, std::move(procedure), 0);
}

void CentreDialog(Desktop& desktop, platform::Window& dialog) {
  platform::Rect reference;
  platform::Window* parent = desktop.ui.FindWindow(dialog.parent());
  if (parent == nullptr) parent = desktop.ui.FindWindow(desktop.main_window);
  if (parent != nullptr) {
    reference = parent->Bounds();
  } else {
    platform::Size screen = desktop.ui.ScreenSize();
    reference = {0, 0, screen.width, screen.height};
  }
  platform::Rect bounds = dialog.Bounds();
  int x = reference.left + (reference.Width() - bounds.Width()) / 2;
  int y = reference.top + (reference.Height() - bounds.Height()) / 2;
  platform::Size screen = desktop.ui.ScreenSize();
  x = std::max(0, std::min(x, screen.width - bounds.Width()));
  y = std::max(0, std::min(y, screen.height - bounds.Height()));
  dialog.Move(x, y);
}

intptr_t EndOnCancel(platform::Window& dialog, int command) {
  if (command != platform::kIdCancel) return 0;
  dialog.End(0);
  return 1;
}

void FocusField(platform::Window& dialog, int id) {
  dialog.SetFocus(id);
  dialog.SelectText(id, 0, 32767);
}

uint16_t SCPROCEDITNUMERIC(uint16_t character) {
  constexpr uint16_t kBackspace = 8;
  if ((character < '0' || character > '9') && character != kBackspace) return 0;
  return character;
}

void InstallNumericFilter(platform::Window& dialog, int id) {
  dialog.SetCharFilter(id, SCPROCEDITNUMERIC);
}

void InstallScrollTextFilter(platform::Window& dialog, int id) { dialog.MakeScrollText(id); }

}  // namespace shell
