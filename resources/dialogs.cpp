#include "resources/dialogs.h"

#include <vector>

namespace resources {
namespace {

using platform::ControlKind;
using platform::ControlTemplate;
using platform::DialogTemplate;
using namespace platform;  // the style bits

std::vector<DialogTemplate> MakeDialogs() {
  std::vector<DialogTemplate> dialogs;

  dialogs.push_back(DialogTemplate{
      "DLG_MAIN",
      "",
      284,
      164,
      8,
      "Helv",
      true,
      false,
      {
          {ControlKind::kLabel, -1, "File Name", 8, 6, 60, 8},
          {ControlKind::kLabel, -1, "Selected    Last Modified     Estimated Transmission Time", 80,
           6, 200, 8},
          {ControlKind::kListBox, kFileListBox, "", 8, 16, 268, 111,
           kListNotify | kListExtendedSelection | kListUseTabStops | kStyleVerticalScroll |
               kStyleTabStop},
          {ControlKind::kCenteredLabel, -1,
           "*** Estimated Transmission Time does not reflect file compression usage ***", 8, 132,
           268, 8},
          {ControlKind::kPushButton, kMixButton, "&Mix Instructions...", 6, 146, 70, 14,
           kStyleTabStop},
          {ControlKind::kPushButton, kOrderButton, "&Order Instructions...", 80, 146, 78, 14,
           kStyleTabStop},
          {ControlKind::kPushButton, kBillingButton, "&Billing Info...", 162, 146, 54, 14,
           kStyleTabStop},
          {ControlKind::kDefaultPushButton, kSendButton, "Send", 234, 146, 44, 14, kStyleTabStop},
          {ControlKind::kFrame, -1, "", 0, 0, 284, 168},
      }});

  dialogs.push_back(DialogTemplate{
      "DLG_SWITCH",
      "Switch Directory",
      202,
      116,
      8,
      "Helv",
      false,
      false,
      {
          {ControlKind::kLabel, -1, "Directory &is", 6, 6, 60, 8},
          {ControlKind::kEdit, 202, "", 6, 16, 190, 12,
           kEditAutoScroll | kEditOemConvert | kStyleTabStop},
          {ControlKind::kLabel, -1, "&Directories", 6, 32, 60, 8},
          {ControlKind::kListBox, 203, "", 6, 42, 120, 68,
           kListNotify | kListSorted | kStyleVerticalScroll | kStyleTabStop},
          {ControlKind::kDefaultPushButton, 204, "OK", 136, 42, 60, 14, kStyleTabStop},
          {ControlKind::kPushButton, 200, "&Open", 136, 62, 60, 14, kStyleTabStop | kStyleDisabled},
          {ControlKind::kPushButton, 2, "Cancel", 136, 82, 60, 14, kStyleTabStop},
      }});

  dialogs.push_back(DialogTemplate{
      "DLG_FILETYPE",
      "Switch File Type",
      172,
      58,
      8,
      "Helv",
      false,
      false,
      {
          {ControlKind::kRadioButton, 930, "Display &PostScript files ( *.", 8, 8, 110, 12,
           kStyleGroup | kStyleTabStop},
          {ControlKind::kEdit, 932, "", 118, 8, 22, 12, kStyleTabStop},
          {ControlKind::kLabel, -1, ")", 142, 10, 6, 8},
          {ControlKind::kRadioButton, 931, "Display &all files (*.*)", 8, 24, 110, 12},
          {ControlKind::kDefaultPushButton, 1, "OK", 30, 40, 50, 14, kStyleGroup | kStyleTabStop},
          {ControlKind::kPushButton, 2, "Cancel", 92, 40, 50, 14, kStyleTabStop},
      }});

  dialogs.push_back(DialogTemplate{"DLG_ABOUT",
                                   "About ToZUK-Windows",
                                   200,
                                   120,
                                   8,
                                   "Helv",
                                   false,
                                   false,
                                   {
                                       {ControlKind::kCustom, -1, "", 0, 0, 200, 120, kStyleNone,
                                        "ToZUK-Windows 1.10 - AboutBox"},
                                   }});

  return dialogs;
}

}  // namespace

const std::vector<DialogTemplate>& AllDialogs() {
  static const std::vector<DialogTemplate> dialogs = MakeDialogs();
  return dialogs;
}

const DialogTemplate* FindDialog(std::string_view name) {
  for (const DialogTemplate& dialog : AllDialogs())
    if (dialog.name == name) return &dialog;
  return nullptr;
}

const MenuTemplate& MainMenu() {
  static const MenuTemplate menu = {
      {"&File",
       {{kCommandSwitchDirectory, "&Switch Directories..."},
        {kCommandFileType, "Switch &File Type..."},
        {kCommandCompression, "Com&pression..."},
        {kCommandDelete, "&Delete..."},
        {0, ""},
        {kCommandExit, "E&xit"},
        {kCommandAbout, "&About..."}}},
      {"&Setup",
       {{kCommandCommunications, "&Communications Setup..."},
        {kCommandConfiguration, "Configuration &Setup..."}}},
  };
  return menu;
}

const std::vector<Accelerator>& ParentWindowAccel() {
  static const std::vector<Accelerator> table = {{AcceleratorKey::kF1, kCommandAbout}};
  return table;
}

const std::vector<Accelerator>& ChildWindowAccel() {
  static const std::vector<Accelerator> table = {{AcceleratorKey::kCtrlF4, kCommandCloseChild}};
  return table;
}

}  // namespace resources
