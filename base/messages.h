// Messages to the customer: a numbered text, its %1..%4 filled in, shown in a
// message box of the user-interface service.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/string_table.h"
#include "platform/user_interface.h"

namespace shell {

// One argument of FillTemplate: a text, or null (nullptr / nullopt).
class TemplateArg {
 public:
  TemplateArg() = default;
  TemplateArg(std::nullptr_t) {}
  TemplateArg(const char* text) {
    if (text != nullptr) text_ = text;
  }
  TemplateArg(std::string_view text) : text_(text) {}
  TemplateArg(const std::string& text) : text_(text) {}
  TemplateArg(std::optional<std::string_view> text) : text_(text) {}
  const std::optional<std::string_view>& text() const { return text_; }

 private:
  std::optional<std::string_view> text_;
};

// %1..%4 become the arguments (a null argument leaves its digit), "%" before
// any other character keeps that character, a "%" at the very end ends the
// text. Arguments are not scanned again.
std::string FillTemplate(std::string_view template_text, TemplateArg text1 = {},
                         TemplateArg text2 = {}, TemplateArg text3 = {}, TemplateArg text4 = {});

// A warning's text as its message box shows it: the numbered text filled in
// (the zip-code explanation followed by the postal-code one) and cut to the
// message buffer; "Error #<number>" where the text is missing.
std::string WarningText(const platform::StringTable& strings, unsigned text_id,
                        TemplateArg text1 = {}, TemplateArg text2 = {}, TemplateArg text3 = {},
                        TemplateArg text4 = {});

// The three message boxes over the shared template and message buffers.
class Messenger {
 public:
  static constexpr size_t kBufferSize = 512;

  Messenger(const platform::StringTable& strings, platform::UserInterface& ui)
      : strings_(strings), ui_(ui) {}

  // OK and Cancel with the question icon; 1 for OK, 2 for Cancel. A missing
  // text shows nothing and answers default_button.
  int AskOkCancel(platform::WindowHandle owner, unsigned text_id, unsigned caption_id,
                  int default_button, TemplateArg subject);
  // Yes and No with the question icon and the platform's caption; kIdYes or
  // kIdNo. A missing text shows nothing and answers No.
  int AskYesNo(platform::WindowHandle owner, unsigned text_id, int default_button,
               TemplateArg text1 = {}, TemplateArg text2 = {}, TemplateArg text3 = {});
  // OK with the exclamation icon and the platform's caption. A missing text is
  // shown as "Error #<number>".
  int ShowWarning(platform::WindowHandle owner, unsigned text_id, TemplateArg text1 = {},
                  TemplateArg text2 = {}, TemplateArg text3 = {}, TemplateArg text4 = {});
  // A plain box owned by the main window; caption may be null.
  void ShowNote(std::string_view text, TemplateArg caption = {});
  // The same with a numbered text, %1 filled in.
  void ShowNote(platform::WindowHandle owner, unsigned text_id, TemplateArg caption,
                TemplateArg text1);

  // Filled by the message functions, or by callers that build their own text;
  // valid until the next message is built.
  std::string& template_buffer() { return template_buffer_; }
  std::string& message_buffer() { return message_buffer_; }
  // FillTemplate into the message buffer, cut to what the buffer holds.
  const std::string& FillMessage(TemplateArg text1 = {}, TemplateArg text2 = {},
                                 TemplateArg text3 = {}, TemplateArg text4 = {});
  // The numbered text filled in the same way (empty when it is missing).
  const std::string& FillMessageFrom(unsigned text_id, TemplateArg text1, TemplateArg text2 = {},
                                     TemplateArg text3 = {});

  const platform::StringTable& strings() const { return strings_; }
  platform::UserInterface& ui() { return ui_; }

 private:
  int Show(const platform::MessageBoxRequest& request);
  // The question in the message buffer, with the question icon.
  int AskFilled(platform::WindowHandle owner, unsigned text_id, platform::MessageButtons buttons,
                int default_button, std::string caption);

  const platform::StringTable& strings_;
  platform::UserInterface& ui_;
  std::string template_buffer_;
  std::string message_buffer_;
};

}  // namespace shell
