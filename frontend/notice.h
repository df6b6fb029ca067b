// A message to the customer as the order's core gives it: one of the
// program's numbered texts with its %1..%4, which each front end shows in
// its own way (a message box, a line on standard error).
#pragma once

#include <string>
#include <vector>

#include "platform/string_table.h"

namespace frontend {

struct Notice {
  enum class Kind { kWarning, kNote };
  Kind kind = Kind::kWarning;
  unsigned text_id = 0;
  std::vector<std::string> args;  // %1..%4; a digit past them stays
  // Over the main window (and centred on it), or owned by no window.
  bool over_main_window = true;
  std::string caption;  // a note's caption; empty: the platform's
  std::string text;     // a text of its own, where text_id is 0
};

inline Notice Warning(unsigned text_id, std::vector<std::string> args = {},
                      bool over_main_window = true) {
  return {Notice::Kind::kWarning, text_id, std::move(args), over_main_window, {}};
}
inline Notice PlainNote(std::string text) {
  return {Notice::Kind::kNote, 0, {}, false, {}, std::move(text)};
}
inline Notice Note(unsigned text_id, std::string caption, std::vector<std::string> args = {}) {
  return {Notice::Kind::kNote, text_id, std::move(args), true, std::move(caption)};
}

// The numbered text filled, cut to the message buffer; empty when it is
// missing.
std::string FilledText(const platform::StringTable& strings, unsigned text_id,
                       const std::vector<std::string>& args);
// The text as a message box shows it (a warning's as base's WarningText
// makes it).
std::string NoticeText(const platform::StringTable& strings, const Notice& notice);

// Takes the order's messages.
class Teller {
 public:
  virtual ~Teller() = default;
  virtual void Tell(const Notice& notice) = 0;
};

}  // namespace frontend
