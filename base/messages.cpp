#include "base/messages.h"

#include "base/text_helpers.h"
#include "resources/string_table.h"

namespace shell {
namespace {

constexpr size_t kBufferCapacity = Messenger::kBufferSize - 1;

}  // namespace

std::string FillTemplate(std::string_view template_text, TemplateArg text1, TemplateArg text2,
                         TemplateArg text3, TemplateArg text4) {
  const TemplateArg* args[] = {&text1, &text2, &text3, &text4};
  std::string result;
  for (size_t i = 0; i < template_text.size(); ++i) {
    char c = template_text[i];
    if (c != '%') {
      result += c;
      continue;
    }
    if (i + 1 == template_text.size()) break;
    char next = template_text[++i];
    if (next >= '1' && next <= '4') {
      const auto& arg = args[next - '1']->text();
      if (arg) {
        result += *arg;
        continue;
      }
    }
    result += next;
  }
  return result;
}

int Messenger::Show(const platform::MessageBoxRequest& request) { return ui_.MessageBox(request); }

const std::string& Messenger::FillMessage(TemplateArg text1, TemplateArg text2, TemplateArg text3,
                                          TemplateArg text4) {
  // The original wrote into a fixed buffer without a check; the text is cut
  // to the buffer here instead of running past it.
  message_buffer_ =
      CutToCapacity(FillTemplate(template_buffer_, text1, text2, text3, text4), kBufferCapacity);
  return message_buffer_;
}

const std::string& Messenger::FillMessageFrom(unsigned text_id, TemplateArg text1,
                                              TemplateArg text2, TemplateArg text3) {
  template_buffer_ = strings_.Load(text_id).value_or("");
  return FillMessage(text1, text2, text3);
}

int Messenger::AskOkCancel(platform::WindowHandle owner, unsigned text_id, unsigned caption_id,
                           int default_button, TemplateArg subject) {
  auto text = strings_.Load(text_id, Messenger::kBufferSize);
  if (!text) return default_button;
  template_buffer_ = *text;
  FillMessage(subject, "", "", "");
  return AskFilled(owner, text_id, platform::MessageButtons::kOkCancel, default_button,
                   strings_.Load(caption_id, 80).value_or(""));
}

int Messenger::AskFilled(platform::WindowHandle owner, unsigned text_id,
                         platform::MessageButtons buttons, int default_button,
                         std::string caption) {
  platform::MessageBoxRequest request;
  request.owner = owner;
  request.text = message_buffer_;
  request.text_id = text_id;
  request.caption = std::move(caption);
  request.icon = platform::MessageIcon::kQuestion;
  request.buttons = buttons;
  request.default_button = default_button == 2 ? 2 : 1;
  return Show(request);
}

int Messenger::AskYesNo(platform::WindowHandle owner, unsigned text_id, int default_button,
                        TemplateArg text1, TemplateArg text2, TemplateArg text3) {
  auto text = strings_.Load(text_id, Messenger::kBufferSize);
  if (!text) return platform::kIdNo;
  template_buffer_ = *text;
  FillMessage(text1, text2, text3);
  return AskFilled(owner, text_id, platform::MessageButtons::kYesNo, default_button, {});
}

std::string WarningText(const platform::StringTable& strings, unsigned text_id, TemplateArg text1,
                        TemplateArg text2, TemplateArg text3, TemplateArg text4) {
  auto text = strings.Load(text_id, Messenger::kBufferSize);
  if (!text) return "Error #" + std::to_string(text_id);
  // The zip-code explanation is always followed by the postal-code one.
  if (text_id == resources::kTextZipCode)
    *text += strings.Load(resources::kTextPostalCode, Messenger::kBufferSize - text->size())
                 .value_or("");
  return CutToCapacity(FillTemplate(*text, text1, text2, text3, text4), kBufferCapacity);
}

int Messenger::ShowWarning(platform::WindowHandle owner, unsigned text_id, TemplateArg text1,
                           TemplateArg text2, TemplateArg text3, TemplateArg text4) {
  message_buffer_ = WarningText(strings_, text_id, text1, text2, text3, text4);
  platform::MessageBoxRequest request;
  request.owner = owner;
  request.text = message_buffer_;
  request.text_id = text_id;
  request.icon = platform::MessageIcon::kExclamation;
  return Show(request);
}

void Messenger::ShowNote(platform::WindowHandle owner, unsigned text_id, TemplateArg caption,
                         TemplateArg text1) {
  template_buffer_ = strings_.Load(text_id, Messenger::kBufferSize).value_or("");
  platform::MessageBoxRequest request;
  request.owner = owner;
  request.text = FillMessage(text1, "", "", "");
  request.text_id = text_id;
  if (caption.text()) request.caption = std::string(*caption.text());
  Show(request);
}

void Messenger::ShowNote(std::string_view text, TemplateArg caption) {
  platform::MessageBoxRequest request;
  request.text = std::string(text);
  if (caption.text()) request.caption = std::string(*caption.text());
  Show(request);
}

}  // namespace shell
