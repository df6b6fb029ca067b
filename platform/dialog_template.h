// Dialogs, menus and accelerators as data: what the user-interface backends
// build real or in-memory windows from. Positions and sizes are dialog units
// (a quarter of the dialog font's average character width, an eighth of its
// height), as the original templates were written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class ControlKind {
  kLabel,          // static text, left-aligned
  kCenteredLabel,  // static text, centred
  kRightLabel,     // static text, right-aligned
  kEdit,
  kPushButton,
  kDefaultPushButton,
  kCheckBox,
  kRadioButton,
  kGroupBox,
  kListBox,
  kFrame,      // a black frame
  kCustom,     // a window of a registered class, painted by its procedure
  kOwnerDraw,  // a button the dialog procedure draws
  kPicture     // a picture scaled to fit, or its text while it has none
};

// Style bits a control may carry beyond its kind.
enum ControlStyle : uint32_t {
  kStyleNone = 0,
  kListNotify = 1u << 0,
  kListMultipleSelection = 1u << 1,
  kListExtendedSelection = 1u << 2,
  kListSorted = 1u << 3,
  kListUseTabStops = 1u << 4,
  kEditAutoScroll = 1u << 5,
  kEditUpperCase = 1u << 6,
  kEditMultiLine = 1u << 7,
  kEditReadOnly = 1u << 8,
  kEditWantReturn = 1u << 9,
  kStyleVerticalScroll = 1u << 10,
  kStyleDisabled = 1u << 11,
  kStyleTabStop = 1u << 12,
  kStyleGroup = 1u << 13,
  kEditOemConvert = 1u << 14,
};

// How a control of a dialog that its window resizes follows the new size:
// its right or bottom edge moves with the dialog's (it grows), or the whole
// control moves with the dialog's right or bottom edge. None: it stays.
enum ControlAnchor : uint32_t {
  kAnchorNone = 0,
  kGrowWidth = 1u << 0,
  kGrowHeight = 1u << 1,
  kFollowRight = 1u << 2,
  kFollowBottom = 1u << 3,
};

struct ControlTemplate {
  ControlKind kind;
  int id;  // -1 for controls nobody addresses
  std::string text;
  int x, y, width, height;
  uint32_t style = kStyleNone;
  std::string class_name;  // kCustom only
  uint32_t anchors = kAnchorNone;
  // What a screen reader names the control where no label of its own says
  // it (a second street line, two fields that share a label); empty: its
  // label's words.
  std::string accessible_name;
};

struct DialogTemplate {
  std::string name;
  std::string caption;
  int width, height;
  int font_points = 8;
  std::string font = "Helv";
  bool child = false;         // lives inside its owner's client area
  bool system_modal = false;  // stays above every other window
  std::vector<ControlTemplate> controls;
};

// A key that gives a menu item's command while its window is active and the
// item enabled, as the desktop's file managers give Delete.
enum class MenuKey { kNone, kDelete };
struct MenuItem {
  int id;  // 0 for a separator
  std::string text;
  MenuKey key = MenuKey::kNone;
};
struct MenuPopup {
  std::string text;
  std::vector<MenuItem> items;
};
using MenuTemplate = std::vector<MenuPopup>;

enum class AcceleratorKey { kF1, kCtrlF4 };
struct Accelerator {
  AcceleratorKey key;
  int command;
};

}  // namespace platform
