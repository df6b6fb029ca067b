#include "session/session_log.h"

#include <algorithm>
#include <cstdio>

#include "base/text_helpers.h"
#include "resources/control_ids.h"
#include "resources/dialogs.h"
#include "resources/string_table.h"

namespace session {
namespace {

// A line that does not fit whole (with CR LF and the terminator) is dropped.
void Append(std::string& area, size_t capacity, const std::string& line) {
  if (line.size() + 2 < capacity - area.size()) area += line + "\r\n";
}

// The forms in which a credential can reach the record: its script text and
// the bytes that text sends, both without the line end that ends it (the
// record shows the line end as it shows any other).
std::vector<std::string> FormsOf(std::string script) {
  for (std::string_view end : {"^M", "^m"})
    if (script.size() > end.size() && script.ends_with(end))
      script.resize(script.size() - end.size());
  return {script, shell::ScriptBytes(script)};
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysIn(int month, int year) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

platform::LocalDateTime AddMinutes(platform::LocalDateTime when, int minutes) {
  long total = when.minute + static_cast<long>(std::max(minutes, 0));
  when.minute = static_cast<int>(total % 60);
  long hours = when.hour + total / 60;
  when.hour = static_cast<int>(hours % 24);
  for (long days = hours / 24; days > 0; --days) {
    if (++when.day <= DaysIn(when.month, when.year)) continue;
    when.day = 1;
    if (++when.month > 12) {
      when.month = 1;
      ++when.year;
    }
  }
  return when;
}

void SessionLog::SetCredentials(const std::string& user_name, const std::string& password) {
  secrets_.clear();
  for (const auto& [value, mask] :
       {std::pair<const std::string&, std::string_view>{user_name, "USERNAME"},
        {password, "PASSWORD"}})
    for (std::string& form : FormsOf(value))
      if (!form.empty()) secrets_.emplace_back(std::move(form), mask);
  // A password that begins with the user name is found as the password.
  std::stable_sort(secrets_.begin(), secrets_.end(),
                   [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
}

void SessionLog::AddReceivedText(unsigned text_id, std::string_view piece) {
  if (received_text_id_ != text_id) FlushReceived();
  received_text_id_ = text_id;
  for (char c : piece) {
    received_line_ += c;
    if (c == '\n') FlushReceived();
  }
}

void SessionLog::FlushReceived() {
  if (!received_line_.empty()) AddDiagnosticLine(received_text_id_, received_line_);
  received_line_.clear();
}

void SessionLog::AddResponseLine(unsigned text_id, std::string_view line, bool cut) {
  std::string text = held_back_ + std::string(line);
  held_back_.clear();
  if (cut) {
    // The longest end of the text that begins a secret.
    size_t keep = 0;
    for (const auto& secret : secrets_)
      for (size_t length = std::min(secret.first.size() - 1, text.size()); length > keep; --length)
        if (std::string_view(text).substr(text.size() - length) ==
            std::string_view(secret.first).substr(0, length)) {
          keep = length;
          break;
        }
    held_back_ = text.substr(text.size() - keep);
    text.resize(text.size() - keep);
  }
  if (!text.empty()) AddDiagnosticLine(text_id, text);
}

bool SessionLog::BeginLog() {
  summary_.clear();
  failures_.clear();
  diagnostic_.clear();
  held_back_.clear();
  active_ = true;
  return true;
}

std::string SessionLog::Line(unsigned text_id, shell::TemplateArg text1, shell::TemplateArg text2,
                             shell::TemplateArg text3) const {
  auto text = strings_.Load(text_id, 512);
  if (!text) return "Message #" + std::to_string(text_id);
  return shell::FillTemplate(*text, text1, text2, text3, "");
}

void SessionLog::AddSummaryLine(unsigned text_id, line::ReportText text1, line::ReportText text2) {
  if (!active_) return;
  std::string line = Line(text_id, text1, text2, "");
  Append(summary_, kSummaryCapacity, line);
  // What went well: a file sent, the heading, the count sent, an archive's
  // content, a Cancel that came once the order had arrived, an end of
  // transmission lost after a file that had arrived.
  constexpr unsigned kFine[] = {resources::kTextFileSent,          resources::kTextSummaryHeading,
                                resources::kTextFilesSentAsOrder,  resources::kTextFileSentAsOrder,
                                resources::kTextInTheArchive,      resources::kTextCancelTooLate,
                                resources::kTextEndNotAcknowledged};
  if (std::find(std::begin(kFine), std::end(kFine), text_id) != std::end(kFine)) return;
  // Told without the time that leads a line, and without the indent.
  if (size_t tab = line.find('\t'); tab != std::string::npos) line.erase(0, tab + 1);
  line.erase(0, line.find_first_not_of(' '));
  failures_.push_back(std::move(line));
}

void SessionLog::AddDiagnosticLine(unsigned text_id, line::ReportText text1,
                                   line::ReportText text2) {
  if (!active_) return;
  platform::LocalDateTime when = now();
  std::string stamp = shell::FormatShortDate(intl_.short_date, when.month, when.day, when.year) +
                      "  " + shell::FormatTime(intl_, when.hour, when.minute, when.second);
  std::string first = text1 ? MaskCredentials(*text1, 128) : std::string();
  std::string second = text2 ? MaskCredentials(*text2, 256) : std::string();
  Append(diagnostic_, kDiagnosticCapacity, Line(text_id, stamp, first, second));
}

std::string SessionLog::MaskCredentials(std::string_view source, size_t size) const {
  std::string result;
  long room = static_cast<long>(size) - 5;
  auto write = [&](std::string_view piece) {
    if (static_cast<long>(piece.size()) > room) return false;
    result += piece;
    room -= static_cast<long>(piece.size());
    return true;
  };
  while (!source.empty() && room > 0) {
    const std::pair<std::string, std::string_view>* found = nullptr;
    for (const auto& secret : secrets_)
      if (source.starts_with(secret.first)) {
        found = &secret;
        break;
      }
    if (found != nullptr) {
      result += found->second.substr(0, static_cast<size_t>(std::min(room, 8L)));
      room -= 8;
      source.remove_prefix(found->first.size());
      continue;
    }
    unsigned char c = static_cast<unsigned char>(source.front());
    source.remove_prefix(1);
    char escaped[8];
    if (c >= 0x20 && c <= 0x7e) {
      escaped[0] = static_cast<char>(c);
      escaped[1] = '\0';
    } else if (c < 0x20) {
      escaped[0] = '^';
      escaped[1] = static_cast<char>(c + 0x40);
      escaped[2] = '\0';
    } else {
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
    }
    if (!write(escaped)) break;
  }
  return result;
}

std::string SessionLog::NowText(int offset_minutes) const {
  // The original counted February as 28 days in every year; the real calendar
  // names the right day across a leap day.
  platform::LocalDateTime when = AddMinutes(now(), offset_minutes);
  return shell::FormatShortDate(intl_.short_date, when.month, when.day, when.year) + "  " +
         shell::FormatTime(intl_, when.hour, when.minute, -1);
}

std::string SessionLog::FinalText() const {
  std::string text = summary_;
  if (DiagnosticWanted || SaveLogEnabled) {
    std::string heading = strings_.Load(resources::kTextDiagnosticHeading, 512).value_or("");
    size_t room = kSummaryCapacity - 1 - text.size();
    text += heading.substr(0, room);
    text += diagnostic_;
  }
  return text;
}

void SessionLog::EndLog() {
  active_ = false;
  summary_.clear();
  failures_.clear();
  diagnostic_.clear();
}

}  // namespace session
