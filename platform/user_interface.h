// The user-interface service: message boxes, dialogs from templates, the main
// window, the message loop and pump, cursor and clipboard. The desktop backend
// shows real windows; tests script them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A window of the user-interface layer; 0 is no window.
using WindowHandle = std::uintptr_t;

class Window;
struct DialogTemplate;
struct MainWindowTemplate;

enum class MessageIcon { kNone, kExclamation, kQuestion };
enum class MessageButtons { kOk, kOkCancel, kYesNo };

// Button codes as the original platform numbered them.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

struct MessageBoxRequest {
  WindowHandle owner = 0;
  std::string text;
  std::optional<std::string> caption;  // nullopt: the platform's default caption
  MessageIcon icon = MessageIcon::kNone;
  MessageButtons buttons = MessageButtons::kOk;
  int default_button = 1;  // 1 or 2, counted from the left
  unsigned text_id = 0;    // the string-table text it was built from, 0 for none
};

class UserInterface {
 public:
  virtual ~UserInterface() = default;
  // Shows the box and returns the code of the button pressed.
  virtual int MessageBox(const MessageBoxRequest& request) = 0;
};

}  // namespace platform
