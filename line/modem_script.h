// The modem's command language and its answers: scripts of printable
// escapes sent on the line, answers read back as lines and matched by their
// ending, and the two modem procedures of a delivery.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "line/line_reports.h"
#include "line/line_settings.h"
#include "line/serial_line.h"

namespace line {

// True when the line, without its trailing bytes of value 32 or less (read
// as signed: controls, blanks and bytes 128..255), ends with text (case
// matters); an empty text matches every line.
bool LineEndsWith(std::string_view line, std::string_view text);
// The '/'-separated list (with '\' escapes): the first entry that the line
// ends with; true when any matches.
std::optional<std::string> MatchingEntry(std::string_view line, std::string_view list);
bool LineMatchesAny(std::string_view line, std::string_view list);
bool IsBlank(std::string_view text);

class ModemScript {
 public:
  static constexpr size_t kScriptBufferSize = 257;
  static constexpr size_t kLineSize = 80;

  ModemScript(SerialLine& line, SessionRecord& log, StatusReport& status, kermit::AbortState& abort)
      : line_(line), log_(log), status_(status), abort_(abort) {}

  // "%" pauses a second, "~" holds a break, "^c" is c AND 0x1F, a last "^"
  // is itself. False when a write failed or more than 257 bytes came between
  // two pauses; unwritten bytes go out ahead of the next script's.
  bool SendScript(std::string_view script);
  // The quiet after text that ends with what a step expects (a prompt
  // without a line end) that makes it a whole line.
  static constexpr int kPromptSettleMs = 200;
  // A line up to its CR (stored), at most 79 bytes; false when nothing came.
  // With a deadline (a time of the line's clock) no wait for a line's first
  // byte goes past it; a line begun by then is read to its end. Text that
  // complete accepts (it ends with what the step expects) is a line once the
  // line has been quiet for kPromptSettleMs, without waiting out next_wait.
  bool ReadResponseLine(std::string& line, int first_wait, int next_wait,
                        std::optional<uint32_t> deadline = std::nullopt,
                        const std::function<bool(std::string_view)>& complete = nullptr);
  // The end of a step that waits wait seconds for its answer: the wait, as
  // the line clamps it, bounds the whole step however many other lines come.
  uint32_t DeadlineAfter(int wait) const;
  bool Passed(uint32_t deadline) const;
  // True when connected, or when there is no number to dial.
  bool InitializeAndDial(const LineSettings& comm, const std::string& dial_number);
  // Logs out of the host, whose end of the line is the call's end from now on.
  bool LogOut();
  // logged_in: the host still holds a login, which goes first.
  void HangUp(const LineSettings& comm, bool logged_in = false);
  // A call was placed (dialled, or a direct line), even one that failed:
  // the finish hangs it up.
  bool call_placed() const { return call_placed_; }

 private:
  bool WriteOut();
  bool IsFinalOk(std::string_view line);

  SerialLine& line_;
  SessionRecord& log_;
  StatusReport& status_;
  kermit::AbortState& abort_;
  std::string buffer_;  // ScriptBuffer
  bool call_placed_ = false;
};

}  // namespace line
