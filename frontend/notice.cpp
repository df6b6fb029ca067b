/*
 * Turns a notice into the string a front end shows, filling numbered texts with their arguments
 * and leaving the wording of warnings to WarningText.
 */
#include "frontend/notice.h"

#include "base/messages.h"
#include "base/text_helpers.h"

namespace frontend {

std::string FilledText(const platform::StringTable& strings, unsigned text_id,
                       const std::vector<std::string>& args) {
  std::string text = strings.Load(text_id, shell::Messenger::kBufferSize).value_or("");
  shell::TemplateArg filled[4];
  // Arguments past the fourth are dropped; slots without one keep their default.
  for (size_t k = 0; k < args.size() && k < 4; ++k) filled[k] = args[k];
  return shell::CutToCapacity(shell::FillTemplate(text, filled[0], filled[1], filled[2], filled[3]),
                              shell::Messenger::kBufferSize - 1);
}

std::string NoticeText(const platform::StringTable& strings, const Notice& notice) {
  // Number 0 means the notice brings its own text, returned before its kind is looked at.
  if (notice.text_id == 0) return notice.text;
  if (notice.kind == Notice::Kind::kNote) return FilledText(strings, notice.text_id, notice.args);
  shell::TemplateArg args[4];
  for (size_t k = 0; k < notice.args.size() && k < 4; ++k) args[k] = notice.args[k];
  return shell::WarningText(strings, notice.text_id, args[0], args[1], args[2], args[3]);
}

}  // namespace frontend
