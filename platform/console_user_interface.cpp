/*
 * Prints message boxes to standard error and answers at once: Cancel where it is the default
 * button, otherwise OK.
 */
#include <iostream>

#include "platform/user_interface.h"

namespace platform {

int ConsoleUserInterface::MessageBox(const MessageBoxRequest& request) {
  std::cerr << request.caption.value_or("ToZUK") << ": " << request.text << '\n';
  if (request.buttons == MessageButtons::kOkCancel && request.default_button == 2) return kIdCancel;
  return kIdOk;
}

}  // namespace platform
