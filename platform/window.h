// Windows and dialogs as their procedures see them: messages in, actions on
// controls addressed by id out. The Qt and the scripted backends implement
// the same interface, so a procedure behaves alike on both.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/user_interface.h"

namespace platform {

enum class MessageKind {
  kInitDialog,
  kCommand,  // id = control or menu command, notification as below
  kClose,
  kDestroy,
  kSize,           // width, height = new client size; param = kSizeRestored / kSizeMaximized
  kGetMinMaxInfo,  // the procedure sets the reply's minimum size
  kSetFocus,
  kPaint,
  kQueryEndSession,  // result 0 refuses
  kLeftButtonDown,
  kDrawItem,  // owner-drawn control id wants painting
  kDefaultIdQuery,
  kDropFiles,         // paths: the local files dropped on the main window
  kDirectoryChanged,  // the directory the window watches gained or lost a file
};

// Notifications of kCommand.
inline constexpr int kButtonClicked = 0;
inline constexpr int kListSelectionChange = 1;
inline constexpr int kListDoubleClick = 2;
inline constexpr int kListSetFocus = 4;
inline constexpr int kEditSetFocus = 0x100;
inline constexpr int kEditChange = 0x300;

// Key codes that key filters see.
inline constexpr int kKeySpace = 0x20;
inline constexpr int kKeyEscape = 0x1b;
inline constexpr int kKeyReturn = 0x0d;

inline constexpr int kSizeRestored = 0;
inline constexpr int kSizeMinimized = 1;
inline constexpr int kSizeMaximized = 2;

struct Message {
  MessageKind kind;
  int id = 0;
  int notification = 0;
  int width = 0;
  int height = 0;
  int param = 0;
  // From a control (false for a menu command or one sent by code).
  bool from_control = true;
  // kDrawItem: where to draw the control, of width x height pixels.
  class Painter* painter = nullptr;
  // kDropFiles: the dropped files' paths.
  const std::vector<std::string>* paths = nullptr;
};

struct Size {
  int width = 0;
  int height = 0;
};
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

// Where a control laid out at bounds in a dialog of the designed size
// stands when the dialog is now as large (the size's growth only counts).
Rect AnchoredBounds(const Rect& bounds, const Size& designed, const Size& now, uint32_t anchors);
struct Color {
  uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const Color&) const = default;
};

struct FontSpec {
  std::string face;
  int height = 0;  // logical units
  int width = 0;   // average character width, 0 for the face's own
  int weight = 400;
  bool italic = false;
};

// Drawing in logical coordinates that a mapping turns into the window's pixels.
class Painter {
 public:
  virtual ~Painter() = default;
  // Anisotropic mapping: the window rectangle origin..origin+extent is
  // stretched to the viewport extent.
  virtual void SetMapping(int origin_x, int origin_y, int window_width, int window_height,
                          int viewport_width, int viewport_height) = 0;
  virtual void FillRect(const Rect& rect, Color color) = 0;
  virtual void FrameRect(const Rect& rect, Color color) = 0;
  // A 50% dot pattern in the colour over the rectangle.
  virtual void FillPattern(const Rect& rect, Color color) = 0;
  virtual void FillPolygon(const std::vector<std::pair<int, int>>& points, Color color) = 0;
  virtual void FillEllipse(const Rect& rect, Color color) = 0;
  virtual void Line(int x1, int y1, int x2, int y2, Color color) = 0;
  virtual void SelectFont(const FontSpec& font) = 0;
  virtual Size TextExtent(std::string_view text) = 0;
  virtual void Text(int x, int y, std::string_view text, Color color) = 0;
};

// A dialog or window that procedures act on.
class Window {
 public:
  virtual ~Window() = default;
  virtual WindowHandle handle() const = 0;

  // Controls by id.
  virtual bool HasControl(int id) const = 0;
  virtual void SetText(int id, std::string_view text) = 0;
  virtual std::string GetText(int id, size_t size) const = 0;
  virtual void SetTextLimit(int id, size_t limit) = 0;
  virtual void SetChecked(int id, bool checked) = 0;
  virtual bool IsChecked(int id) const = 0;
  virtual void Enable(int id, bool enable) = 0;
  virtual bool IsEnabled(int id) const = 0;
  virtual void SetFocus(int id) = 0;  // 0: no control
  virtual int FocusedControl() const = 0;
  virtual void SelectText(int id, int from, int to) = 0;
  virtual void SetButtonDefaultStyle(int id, bool default_style) = 0;
  virtual bool HasButtonDefaultStyle(int id) const = 0;
  virtual void SetDefaultButton(int id) = 0;
  virtual int DefaultButton() const = 0;
  virtual void Redraw(int id) = 0;
  // Every typed character of the edit goes through the filter first; 0 drops
  // it. Pasted text is not filtered.
  virtual void SetCharFilter(int id, std::function<uint16_t(uint16_t)> filter) = 0;
  // The text control becomes a read-only scrolling display that never takes
  // the focus and keeps the arrow cursor.
  virtual void MakeScrollText(int id) = 0;
  // When the edit loses the focus its selection collapses to the start.
  virtual void CollapseSelectionOnFocusOut(int id) = 0;
  // Keys reach the control through the filter first; true swallows the key.
  virtual void SetKeyFilter(int id, std::function<bool(int key)> filter) = 0;
  // The whole window takes input or not.
  virtual void EnableWindow(bool enable) = 0;
  virtual bool IsWindowEnabled() const = 0;

  // List boxes.
  virtual void ListClear(int id) = 0;
  virtual int ListAdd(int id, std::string_view row) = 0;  // index of the new row
  virtual int ListCount(int id) const = 0;
  virtual std::string ListText(int id, int index) const = 0;
  virtual void ListSetSelected(int id, int index, bool selected) = 0;  // index -1: all rows
  virtual bool ListIsSelected(int id, int index) const = 0;
  virtual void ListSetCaret(int id, int index) = 0;
  virtual int ListTopIndex(int id) const = 0;
  virtual void ListSetTopIndex(int id, int index) = 0;
  virtual int ListVisibleRows(int id) const = 0;
  virtual void SetTabStops(int id, const std::vector<int>& stops) = 0;  // dialog units
  // Where the control is in the window's client area, in pixels.
  virtual Rect ControlBounds(int id) const = 0;
  virtual void ListSetRedraw(int id, bool redraw) = 0;
  // A picture control shows the PNG image, scaled to fit with its
  // proportions; SetText shows a text instead.
  virtual void SetPicture(int id, std::string_view png) = 0;

  // The window itself: bounds in screen pixels (a child's relative to its
  // parent's client area), client size in pixels.
  virtual Rect Bounds() const = 0;
  virtual void Move(int x, int y) = 0;
  virtual Size ClientSize() const = 0;
  virtual void ResizeClient(int width, int height) = 0;
  virtual void Show() = 0;
  // The window's parent (0 for a top-level window).
  virtual WindowHandle parent() const = 0;
  // A main window's status line (the selected file's whole name).
  virtual void SetStatusText(std::string_view text) = 0;
  // Menu items of a window with a menu.
  virtual void EnableMenuItem(int command, bool enable) = 0;
  virtual bool IsMenuItemEnabled(int command) const = 0;
  // Ends a modal dialog with result, or closes a modeless one.
  virtual void End(intptr_t result) = 0;
};

using Procedure = std::function<intptr_t(Window& window, const Message& message)>;
// A registered window class paints itself and takes clicks.
using PaintProcedure = std::function<void(Painter& painter, Size client)>;

}  // namespace platform
