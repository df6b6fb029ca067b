// Dialog templates, the menu and the accelerator tables of ToZUK.
#pragma once

#include <string_view>

#include "platform/dialog_template.h"

namespace resources {

// The template of that DLG_ name; nullptr when there is none.
const platform::DialogTemplate* FindDialog(std::string_view name);
// Every template, for the backends' checks.
const std::vector<platform::DialogTemplate>& AllDialogs();

// Menu resource 1 of the main window.
const platform::MenuTemplate& MainMenu();
// "ParentWindowAccel" (F1 gives About) and "ChildWindowAccel" (Ctrl+F4).
const std::vector<platform::Accelerator>& ParentWindowAccel();
const std::vector<platform::Accelerator>& ChildWindowAccel();

// Command and control numbers that several places use.
enum Command : int {
  kCommandFileType = 100,
  kCommandSwitchDirectory = 101,
  kCommandDelete = 102,
  kCommandCompression = 103,
  kCommandCommunications = 105,
  kCommandExit = 106,
  kCommandAbout = 107,
  kCommandConfiguration = 116,
  kCommandOrderHistory = 117,
  kCommandPreview = 118,
  kCommandAddToDesktop = 119,
  kCommandCloseChild = 61536,
};
enum MainControl : int {
  kFileListBox = 90,
  kMixButton = 91,
  kOrderButton = 92,
  kBillingButton = 93,
  kSendButton = 94,
};

}  // namespace resources
