/*
 * Writes an order's progress to standard error and its notes and summary to standard output, and
 * answers the order's questions from the command's options. Progress decides whether a report is
 * dropped, becomes a line of its own or rewrites the status line; what the call reports passes
 * through ShowCall first, which keeps the text and the count from one report to the next. The two
 * Serve methods take up Ctrl+C: one hands it back to its caller, the other runs the callback that
 * Open stored.
 */
#include "shell/app/console_front.h"

#include <algorithm>
#include <optional>

#include "base/text_helpers.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/path_parts.h"
#include "resources/string_table.h"

namespace shell {
namespace {

using frontend::Answer;

// A line told on the terminal: what it holds of the outside (a file's name)
// escaped, as tozuk history shows it, so that no byte of it drives the
// terminal.
void TellLine(const std::string& line) {
  platform::WriteStandardError(EscapedForTerminal(line) + "\n");
}

void TellEach(const std::vector<std::string>& lines, const std::string& prefix) {
  for (const std::string& line : lines) TellLine(prefix + line);
}

// The texts that send the user to a dialog name the command that does the
// same here.
std::optional<std::string> CommandLineWording(unsigned text_id) {
  switch (text_id) {
    case resources::kTextNoDestination:
      return "no destination is chosen: tozuk config destinations lists them, tozuk config "
             "destinations add NAME PHONE adds one, and --destination NAME chooses one";
    case resources::kTextBillingIncomplete:
      return "the billing information is incomplete: tozuk config show lists it, and tozuk "
             "config set KEY VALUE completes it";
    // Any other text has no wording of its own here, and Tell falls back on the one in the string
    // table.
    default:
      return std::nullopt;
  }
}

}  // namespace

void ConsoleFront::Tell(const frontend::Notice& notice) {
  std::string text = CommandLineWording(notice.text_id)
                         .value_or(WithoutCr(frontend::NoticeText(strings_, notice)));
  std::string line = "tozuk send: " + EscapedForTerminal(text, true) + "\n";
  // A warning is written even with --quiet; any other notice goes to standard output and is
  // dropped by it.
  if (notice.kind == frontend::Notice::Kind::kWarning)
    platform::WriteStandardError(line);
  else if (!choices_.quiet)
    platform::WriteStandardOutput(line);
}

// The wait comes before the look at the interrupt, so a Ctrl+C pressed during it is answered by
// this same call. True asks the caller to cancel.
bool ConsoleFront::Serve(int wait_ms) {
  if (wait_ms > 0) platform::SleepMs(wait_ms);
  return platform::TakeInterrupt() != 0;
}

void ConsoleFront::Serve(bool /*yield*/) {
  // Before Open has run cancel_ is empty, and calling an empty std::function throws.
  if (platform::TakeInterrupt() != 0 && cancel_) cancel_();
}

// --quiet wins over --verbose. With --verbose no status line is drawn, so a report that begins no
// new stage leaves no trace.
void ConsoleFront::Progress(const std::string& line, bool new_stage, std::string_view name) const {
  if (choices_.quiet) return;
  if (choices_.verbose) {
    if (new_stage) TellLine(line);
    return;
  }
  // The name is escaped like the line, so that both spell it the same way when the line is
  // shortened.
  platform::ShowStatusLine(EscapedForTerminal(line) + " (Ctrl+C cancels)",
                           EscapedForTerminal(name));
}

// Of 20 pages, page 7 gives 70 / 20 = 3 and page 8 gives 4, so page 8 starts a new line. A page
// count of 0 gives tenth 0 rather than a division by zero.
void ConsoleFront::Converting(const std::string& name, int page, int pages) {
  // With --verbose a line at each tenth of a document's pages.
  int tenth = pages > 0 ? page * 10 / pages : 0;
  // No tenth equals -1, so a document's first report is always new, even at tenth 0. For a name
  // already in the map try_emplace keeps the tenth told last.
  auto told = tenths_told_.try_emplace(name, -1).first;
  bool new_stage = tenth != told->second;
  told->second = tenth;
  Progress("tozuk send: converting " + name + ", page " + std::to_string(page) + " of " +
               std::to_string(pages),
           new_stage, name);
}

void ConsoleFront::Waited(unsigned seconds) {
  // Only second 0 opens a stage: --verbose tells the compression once, while the status line goes
  // on counting.
  Progress("tozuk send: compressing, " + std::to_string(seconds) + " s", seconds == 0);
}

void ConsoleFront::Said(frontend::Source source, const std::string& line) {
  if (choices_.verbose)
    TellLine(std::string("tozuk send: ") +
             (source == frontend::Source::kArchiver ? "tozukzip: " : "") + line);
}

void ConsoleFront::Estimated(uint64_t bytes, uint32_t minutes, uint32_t line_speed) {
  if (!choices_.verbose) return;
  std::string line = "tozuk send: the order goes as " + SizeInWords(bytes);
  // An estimate of 0 minutes leaves the time out and tells the size alone.
  if (minutes > 0) line += ", " + LineTimeInWords(minutes, line_speed);
  platform::WriteStandardError(line + "\n");
}

void ConsoleFront::Converted(const std::string& /*document*/, const std::string& postscript) {
  if (!choices_.keep_converted) return;
  // The copy keeps the PostScript's own file name: /tmp/a.ps kept in /out becomes /out/a.ps. A
  // copy that fails is told even with --quiet, but does not stop the order.
  std::string copy = platform::WithTrailingSlash(*choices_.keep_converted) +
                     std::string(platform::FileNamePart(postscript));
  if (!platform::LinkOrCopyFile(postscript, copy))
    TellLine("tozuk send: " + copy + " cannot be written");
}

void ConsoleFront::Copied(const std::string& file, const std::string& copy) {
  if (choices_.verbose) TellLine("tozuk send: " + file + " copied as " + copy);
}

void ConsoleFront::Warned(const std::vector<std::string>& lines) {
  if (!choices_.quiet) TellEach(lines, "tozuk send: warning: ");
}

void ConsoleFront::ConversionFailed(const std::vector<std::string>& lines) {
  TellEach(lines, "tozuk send: ");
  platform::WriteStandardError(
      "tozuk send: these documents could not be made into PostScript; nothing was sent\n");
}

void ConsoleFront::CallSummary(const std::string& /*destination*/, const std::string& shown,
                               const std::vector<std::string>& failures) {
  // The summary goes to standard output, and what failed in it to standard
  // error too, for a script that logs that.
  if (!choices_.quiet) platform::WriteStandardOutput(WithoutCr(shown) + "\n");
  // Written with --quiet as well, where these lines are all that is told of the summary.
  for (const std::string& line : failures) TellLine("tozuk send: " + line);
}

Answer ConsoleFront::ReplaceEarlierOrder(const std::string&, const std::string&) {
  // Nobody was asked, so without the option the answer is kNone and not the kNo that a user's
  // refusal gives on the desktop.
  return choices_.replace ? Answer::kYes : Answer::kNone;
}

Answer ConsoleFront::SendAnyway(const std::vector<std::string>& failed,
                                const std::vector<std::string>& warned) {
  // A shape is only told: the order goes. A file that may not image stops
  // it unless the command says not to check; --verbose told each already.
  if (!warned.empty()) Warned(warned);
  if (failed.empty()) return Answer::kYes;
  if (!choices_.verbose) TellEach(failed, "tozuk send: ");
  platform::WriteStandardError(
      "tozuk send: the order was not sent; --no-preflight sends it without the check\n");
  return Answer::kNone;
}

Answer ConsoleFront::SendGrown(const std::string& converted, const std::string& documents,
                               const std::string& time) {
  // The time is joined on without a space, so it must bring its own separator. Growth never stops
  // an order here; with --quiet it is not even told.
  Warned({"the documents became " + converted + " of PostScript, from " + documents + time});
  return Answer::kYes;
}

Answer ConsoleFront::DeliveryDirectory(const std::string& /*offered*/,
                                       const frontend::DirectoryCheck& check) {
  // The offered directory is not used: only one named in the choices counts, and it is checked
  // once, with no second try.
  if (!choices_.directory) return Answer::kNone;
  if (auto refusal = check(*choices_.directory)) {
    Tell(*refusal);
    return Answer::kNone;
  }
  return Answer::kYes;
}

void ConsoleFront::ShowCall(std::string_view file, uint32_t sent, uint32_t total) {
  // The cap is applied last, so it holds whatever was shown before. With 60 shown of 100, a report
  // of 55 leaves 60 and one of 104 shows 100.
  shown_sent_ = std::min(std::max(shown_sent_, sent), total);
  // A stage is new when the status text differs from the one last shown. Bytes leaves that text
  // alone, so byte counts by themselves add no lines with --verbose.
  bool new_stage = status_line_ != shown_stage_;
  shown_stage_ = status_line_;
  Progress("tozuk send: " + status_line_ + ", " + std::to_string(shown_sent_) + " of " +
               std::to_string(total) + " bytes",
           new_stage, file);
}

void ConsoleFront::Status(unsigned /*text_id*/, const std::string& line, std::string_view file,
                          uint32_t sent, uint32_t total) {
  // Stored before ShowCall, which reads it both for the line and to find a new stage.
  status_line_ = line;
  ShowCall(file, sent, total);
}

void ConsoleFront::Bytes(std::string_view file, uint32_t sent, uint32_t total) {
  ShowCall(file, sent, total);
}

}  // namespace shell
