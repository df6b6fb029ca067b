// The session log of a modem Send: the transmission summary the customer
// sees, and a time-stamped diagnostic record of the modem and host dialogue
// with the host credentials masked.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "line/line_reports.h"
#include "platform/clock.h"
#include "platform/string_table.h"
#include "base/date_time_format.h"
#include "base/messages.h"

namespace session {

class SessionLog final : public line::SessionRecord {
 public:
  static constexpr size_t kSummaryCapacity = 1227;
  static constexpr size_t kDiagnosticCapacity = 4915;

  SessionLog(const platform::StringTable& strings, const shell::IntlSettings& intl)
      : strings_(strings), intl_(intl) {}

  // The texts the login sends as user name and password, in script notation.
  // The diagnostic record never shows them: not in that notation, not as
  // the bytes it sends, with or without the line end.
  void SetCredentials(const std::string& user_name, const std::string& password) override;

  bool BeginLog();
  bool active() const { return active_; }
  void AddSummaryLine(unsigned text_id, line::ReportText text1 = {},
                      line::ReportText text2 = {}) override;
  void AddDiagnosticLine(unsigned text_id, line::ReportText text1 = {},
                         line::ReportText text2 = {}) override;
  // Received text as it arrives in pieces: logged with text_id line by line,
  // each line masked whole however the reads split it. FlushReceived logs
  // what is left without a line end.
  void AddReceivedText(unsigned text_id, std::string_view piece);
  void FlushReceived();
  // One response line as the modem script reads it; cut when it ended for
  // its length, not at its line end. A secret the cut splits is masked
  // whole: the bytes that may begin one wait for the next line.
  void AddResponseLine(unsigned text_id, std::string_view line, bool cut) override;
  void WantDiagnostic() override { DiagnosticWanted = true; }
  // The credentials replaced by USERNAME and PASSWORD, control characters as
  // ^X and bytes from 0x7F as \xNN; at most size - 5 characters.
  std::string MaskCredentials(std::string_view source, size_t size) const;
  // The date and time offset_minutes from now: short date, two blanks, time.
  std::string NowText(int offset_minutes) const override;
  // Ends the log once its summary was shown: nothing more is kept.
  void EndLog();

  // The text the summary dialog shows.
  std::string FinalText() const;
  const std::string& summary() const { return summary_; }
  // The summary lines that tell of a failure, without their time.
  const std::vector<std::string>& failures() const { return failures_; }
  const std::string& diagnostic() const { return diagnostic_; }

  bool DiagnosticWanted = false;
  bool SaveLogEnabled = false;
  // The clock of the time stamps; tests set their own.
  std::function<platform::LocalDateTime()> now = platform::NowLocal;

 private:
  std::string Line(unsigned text_id, shell::TemplateArg text1, shell::TemplateArg text2,
                   shell::TemplateArg text3) const;

  const platform::StringTable& strings_;
  const shell::IntlSettings& intl_;
  // Every form of a credential with its mask, the longest first.
  std::vector<std::pair<std::string, std::string_view>> secrets_;
  unsigned received_text_id_ = 0;
  std::string received_line_;
  std::string held_back_;  // the end of a cut response line
  bool active_ = false;
  std::string summary_;
  std::vector<std::string> failures_;
  std::string diagnostic_;
};

// Adds minutes (0 or more) to a date and time by the real calendar.
platform::LocalDateTime AddMinutes(platform::LocalDateTime when, int minutes);

}  // namespace session
