// What the serial line, the modem scripts and the host login tell the rest
// of a modem delivery: the session's record (the summary and the diagnostic
// dialogue) and the status line. The session log and the send status window
// implement them; line/ knows nothing else of either.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace line {

// A text put into a numbered text's %1 or %2; none leaves the digit.
using ReportText = std::optional<std::string_view>;

class SessionRecord {
 public:
  virtual ~SessionRecord() = default;
  // The texts the login sends as user name and password, never recorded.
  virtual void SetCredentials(const std::string& user_name, const std::string& password) = 0;
  virtual void AddSummaryLine(unsigned text_id, ReportText text1 = {}, ReportText text2 = {}) = 0;
  virtual void AddDiagnosticLine(unsigned text_id, ReportText text1 = {},
                                 ReportText text2 = {}) = 0;
  // One response line; cut when it ended for its length, not at its line end.
  virtual void AddResponseLine(unsigned text_id, std::string_view line, bool cut) = 0;
  // The summary is to be followed by the diagnostic record.
  virtual void WantDiagnostic() = 0;
  // The date and time offset_minutes from now, as the record shows them.
  virtual std::string NowText(int offset_minutes) const = 0;
};

class StatusReport {
 public:
  virtual ~StatusReport() = default;
  // The status line shows the numbered text (%2 number).
  virtual void ShowStep(unsigned text_id, uint32_t number = 0) = 0;
  virtual unsigned status_text_id() const = 0;
};

}  // namespace line
