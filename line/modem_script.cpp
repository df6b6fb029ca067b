#include "line/modem_script.h"

#include <algorithm>

#include "base/field_list.h"
#include "resources/string_table.h"

namespace line {
bool LineEndsWith(std::string_view line, std::string_view text) {
  while (!line.empty() && static_cast<signed char>(line.back()) <= 32) line.remove_suffix(1);
  return line.size() >= text.size() && line.substr(line.size() - text.size()) == text;
}

std::optional<std::string> MatchingEntry(std::string_view line, std::string_view list) {
  std::string entry;
  for (size_t position = 0; position < list.size();) {
    position = shell::NextField(list, position, entry, ModemScript::kLineSize);
    if (LineEndsWith(line, entry)) return entry;
  }
  return std::nullopt;
}

bool LineMatchesAny(std::string_view line, std::string_view list) {
  return MatchingEntry(line, list).has_value();
}

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

bool ModemScript::WriteOut() {
  if (buffer_.empty()) return true;
  if (line_.WriteBytes(buffer_) < 0) return false;  // kept for the next write
  buffer_.clear();
  return true;
}

bool ModemScript::SendScript(std::string_view script) {
  log_.AddDiagnosticLine(resources::kTextScriptSent, script);
  for (size_t i = 0; i < script.size(); ++i) {
    char c = script[i];
    if (c == '%' || c == '~') {
      if (!WriteOut()) return false;
      if (c == '%')
        line_.PauseSeconds(1);
      else
        line_.SendBreak();
      continue;
    }
    if (c == '^' && i + 1 < script.size()) c = static_cast<char>(script[++i] & 0x1F);
    if (buffer_.size() == kScriptBufferSize) return false;
    buffer_ += c;
  }
  return WriteOut();
}

bool ModemScript::IsFinalOk(std::string_view line) {
  // The modem's OK with nothing after it: the silence that would end the
  // reading need not be waited out. Line ends after it (the rest of its
  // CR LF, the echo of a bare CR sent after the command) say nothing more.
  if (!LineEndsWith(line, "OK")) return false;
  int next = line_.PeekByteWithinMs(kPromptSettleMs);
  for (int ends = 0; (next == '\n' || next == '\r') && ends < 4; ++ends) {
    line_.ReadByteWithinMs(0);
    next = line_.PeekByteWithinMs(kPromptSettleMs);
  }
  return next < 0;
}

uint32_t ModemScript::DeadlineAfter(int wait) const {
  return line_.NowMs() + static_cast<uint32_t>(SerialLine::ClampedWait(wait)) * 1000;
}

bool ModemScript::Passed(uint32_t deadline) const {
  return static_cast<int32_t>(deadline - line_.NowMs()) <= 0;
}

bool ModemScript::ReadResponseLine(std::string& line, int first_wait, int next_wait,
                                   std::optional<uint32_t> deadline,
                                   const std::function<bool(std::string_view)>& complete) {
  line.clear();
  if (next_wait > first_wait) first_wait = next_wait;
  while (line.size() < kLineSize - 1 && (line.empty() || line.back() != '\r')) {
    if (!line.empty() && complete && complete(line)) {
      int byte = line_.ReadByteWithinMs(kPromptSettleMs);
      if (byte < 0) break;  // the prompt is complete
      line += static_cast<char>(byte);
      continue;
    }
    int wait = SerialLine::ClampedWait(line.empty() ? first_wait : next_wait);
    // A line begun before the deadline is read to its end.
    if (deadline && line.empty()) {
      if (Passed(*deadline)) break;
      int left_ms = static_cast<int32_t>(*deadline - line_.NowMs());
      wait = std::min(wait, (left_ms + 999) / 1000);
    }
    int byte = line_.ReadByte(wait);
    if (byte < 0) break;
    line += static_cast<char>(byte);
  }
  if (line.empty()) {
    log_.AddDiagnosticLine(resources::kTextLineTimedOut);
    return false;
  }
  log_.AddResponseLine(resources::kTextLineReceived, line,
                       line.size() == kLineSize - 1 && line.back() != '\r');
  return true;
}

bool ModemScript::InitializeAndDial(const LineSettings& comm, const std::string& dial_number) {
  if (SendScript("^M%%") && SendScript(comm.InitString)) SendScript("^M");
  std::string line;
  bool answered = false;
  // A modem that keeps talking (RING, a console on the port) ends the
  // reading as silence would.
  uint32_t init_deadline = DeadlineAfter(60);
  for (int lines = 0; lines < 60 && ReadResponseLine(line, 2, 1, init_deadline); ++lines) {
    answered = true;
    if (abort_.Cancelled) return false;
    if (IsFinalOk(line)) break;
  }
  if (!answered) {
    if (abort_.Cancelled) return false;
    log_.AddSummaryLine(resources::kTextModemFailure, log_.NowText(0));
    log_.WantDiagnostic();
    return false;
  }
  if (IsBlank(dial_number)) {
    call_placed_ = true;  // a direct line: nothing to dial
    return true;
  }
  status_.ShowStep(resources::kTextPlacingCall);
  call_placed_ = true;
  if (!SendScript(comm.DialPrefix) || !SendScript(dial_number) || !SendScript("^M")) return false;
  const uint32_t dial_deadline = DeadlineAfter(120);
  for (;;) {
    bool silent = abort_.Cancelled || !ReadResponseLine(line, 120, 120, dial_deadline);
    if (!silent && LineMatchesAny(line, comm.ConnectResponses)) {
      status_.ShowStep(resources::kTextLinkEstablished);
      call_placed_ = true;
      return true;
    }
    // The modem's own word (BUSY, NO CARRIER, ...) says why.
    if (auto word = silent ? std::nullopt : MatchingEntry(line, comm.FailureResponses)) {
      log_.AddSummaryLine(resources::kTextCallFailedWith, log_.NowText(0), *word);
      log_.WantDiagnostic();
      return false;  // the finish hangs up: the call was placed
    }
    if (silent || Passed(dial_deadline)) {
      SendScript("^M%");  // a CR ends the modem's dialling
      HangUp(comm);
      // After a Cancel the summary says that alone.
      if (!abort_.Cancelled) {
        log_.AddSummaryLine(resources::kTextCallFailed, log_.NowText(0));
        log_.WantDiagnostic();
      }
      return false;
    }
  }
}

bool ModemScript::LogOut() {
  line_.ExpectEnd();
  return SendScript("LOGOUT^M%%%");
}

void ModemScript::HangUp(const LineSettings& comm, bool logged_in) {
  if (status_.status_text_id() != resources::kTextTerminatingCall)
    status_.ShowStep(resources::kTextTerminatingCall);
  // Nothing listens on a line whose far end has gone: no command, no pause.
  if (line_.Closed()) return;
  line_.SetHandshake(false);
  abort_.ReadAbort = abort_.WriteAbort = false;
  abort_.StopTransfer = false;
  line_.ForgetLoss();
  // What a cancelled write left behind (the rest of a dial command, say)
  // must not reach the modem ahead of the hang-up, or the next CR would
  // dial it.
  buffer_.clear();
  if (logged_in) LogOut();
  if (!SendScript(comm.HangupString)) return;
  std::string line;
  for (int lines = 0; lines < 2 && ReadResponseLine(line, 5, 5); ++lines)
    if (IsFinalOk(line)) break;
}

}  // namespace line
