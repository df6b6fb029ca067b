/*
 * Lists the recorded orders, shows one of them or forgets them all. RunHistoryCommand settles the
 * usage errors and the question before a purge first and opens the history only then, so a command
 * refused up to that point never opens it. Orders go out through Row as a table, or through
 * OrderJson and Dumped as JSON. Errors and the question go to standard error, which keeps standard
 * output for the result.
 */
#include "shell/app/history_command.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "base/text_helpers.h"
#include "history/order_text.h"
#include "platform/command_line.h"
#include "platform/console.h"
#include "platform/digest.h"
#include "shell/app/send_command.h"

namespace shell {

const char kHistoryUsage[] =
    "usage: tozuk history [--limit N] [--failed] [--json]\n"
    "       tozuk history show ID\n"
    "       tozuk history --purge [--yes]\n"
    "Lists the orders sent from this account, newest first, from\n"
    "~/.local/share/tozuk/history.sqlite.\n"
    "  --limit N   the newest N orders\n"
    "  --failed    only the orders that were not delivered\n"
    "  --json      a JSON array of the orders with their files\n"
    "  --purge     forget every order, once asked on the terminal\n"
    "  --yes       with --purge: without asking, as a script needs\n"
    "  -h, --help  this help\n"
    "tozuk send --again ID sends an order again. Exit status: 0 done, 1 no history\n"
    "or no such order, 2 a usage error.\n";

namespace {

// The codes start well above 0, the code under which the parser hands over a plain word.
enum Option : int { kLimit = 1000, kFailed, kJson, kPurge, kYes, kHelp };

// The flag after each name tells whether the option takes a value, as limit alone does.
const std::vector<platform::OptionDefinition> kOptions = {
    {"limit", true, kLimit},  {"failed", false, kFailed}, {"json", false, kJson},
    {"purge", false, kPurge}, {"yes", false, kYes},       {"help", false, kHelp, 'h'}};

// No history, or no such order: the command's own failure.
int Fail(const std::string& reason) {
  platform::WriteStandardError("tozuk history: " + reason + "\n");
  return 1;
}

int UsageError(const std::string& reason) { return ReportUsageError("tozuk history", reason); }

// A text from names and the host: JSON holds only UTF-8, so bytes that are
// not are replaced for reading, and the exact bytes follow in key_base64.
void PutText(nlohmann::json& object, const std::string& key, const std::string& text) {
  if (IsUtf8(text)) {
    object[key] = text;
    return;
  }
  // The second key is written only in this case, so its presence tells a reader that the first is
  // not exact.
  object[key] = WithReplacementCharacters(text);
  object[key + "_base64"] = platform::Base64(text);
}

nlohmann::json OrderJson(const history::OrderRecord& order) {
  nlohmann::json files = nlohmann::json::array();
  for (const history::FileRecord& file : order.files) {
    nlohmann::json kept = {
        {"size", file.size}, {"sha256", file.sha256}, {"mix", file.mix}, {"arrived", file.arrived}};
    PutText(kept, "name", file.name);
    PutText(kept, "path", file.path);
    // A document: the PostScript that went.
    if (file.sent_size) kept["sent"] = {{"size", *file.sent_size}, {"sha256", file.sent_sha256}};
    files.push_back(std::move(kept));
  }
  // An order that has not ended gets null for "ended", and "order" starts as null, so both keys
  // are there for every order.
  nlohmann::json json = {
      {"id", order.id},
      {"started", history::LocalIsoTime(order.started)},
      {"ended", order.ended.empty() ? nlohmann::json(nullptr)
                                    : nlohmann::json(history::LocalIsoTime(order.ended))},
      {"way", history::WayName(order.way)},
      {"order", nullptr},
      {"outcome", history::OutcomeName(order.outcome)},
      {"compressed", order.compressed},
      {"files", files}};
  PutText(json, "destination", order.destination);
  // Replaces the null set above; without a number the null stays.
  if (order.order_number) PutText(json, "order", *order.order_number);
  PutText(json, "summary", order.summary);
  return json;
}

// Never an abort: whatever PutText missed is replaced.
std::string Dumped(const nlohmann::json& json) {
  // The library's default handler throws on a byte that is not UTF-8. The indent of 2 is the one
  // RunHistoryCommand adds to each element of the array.
  return json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string Row(const history::OrderRecord& order) {
  char row[160];
  // The widths 6, 20, 8, 7 and 5, with two blanks between, must match the heading in
  // RunHistoryCommand. They are minimums: a longer value pushes the rest of its row to the right.
  // The temporary strings live until the call returns, so their c_str() is valid in it.
  std::snprintf(row, sizeof row, "%6lld  %-20s  %-8s  %-7s  %5zu  %s\n",
                static_cast<long long>(order.id), history::LocalTimeText(order.started).c_str(),
                std::string(history::WayName(order.way)).c_str(),
                EscapedForTerminal(order.order_number.value_or("-")).c_str(), order.files.size(),
                std::string(history::OutcomeName(order.outcome)).c_str());
  return row;
}

}  // namespace

int RunHistoryCommand(const std::vector<std::string>& args, const StartupEnvironment& environment) {
  platform::ParsedCommandLine parsed = platform::ParseCommandLine(args, kOptions);
  if (!parsed.error.empty()) return UsageError(parsed.error);
  history::ListFilter filter;
  bool json = false, purge = false, yes = false;
  std::vector<std::string> words;
  for (const platform::ParsedArgument& argument : parsed.arguments) {
    switch (argument.code) {
      // A plain word; what the words mean is settled after the loop, so options may stand before
      // or after them.
      case 0:
        words.push_back(argument.value);
        break;
      case kLimit: {
        auto limit = PositiveNumber(argument.value);
        if (!limit) return UsageError("--limit takes a number above 0");
        filter.limit = static_cast<size_t>(*limit);
        break;
      }
      case kFailed:
        filter.not_delivered_only = true;
        break;
      case kJson:
        json = true;
        break;
      case kPurge:
        purge = true;
        break;
      case kYes:
        yes = true;
        break;
      // Help ends the command as soon as it is reached, before the checks across options. An error
      // in an earlier argument still wins: --limit x --help is a usage error.
      case kHelp:
        platform::WriteStandardOutput(kHistoryUsage);
        return 0;
    }
  }
  std::optional<int64_t> shown;
  if (!words.empty()) {
    if (words.front() != "show")
      return UsageError("'" + words.front() + "' is not a history command (show ID is)");
    if (words.size() != 2)
      return UsageError("show takes the number of one order (tozuk history lists them)");
    // The test is whether a number was read, not its value; show 0 is refused, as is any word that
    // is not a number.
    if (!(shown = PositiveNumber(words[1]))) return UsageError("show takes the number of an order");
  }
  // Refused rather than ignored: with --failed or --limit, a user could take the purge to be
  // limited to those orders, while it empties the whole history.
  if (purge && (shown || json || filter.limit || filter.not_delivered_only))
    return UsageError("--purge takes no other argument");
  if (yes && !purge) return UsageError("--yes goes with --purge");
  std::string path = HistoryPath(environment);
  if (purge && !yes) {
    // Every order's record goes: not without the user's word.
    if (!platform::StandardInputIsTerminal())
      return UsageError("--purge asks first; with no terminal to answer, give --yes");
    platform::WriteStandardError("tozuk history: forget every order of " + path + "? [y/N] ");
    std::optional<std::string> answer = platform::ReadStandardInputLine();
    // The end of input counts as no, and so does anything but these three spellings, YES among
    // them.
    if (!answer || (*answer != "y" && *answer != "Y" && *answer != "yes")) {
      platform::WriteStandardError("tozuk history: nothing was forgotten\n");
      return 1;
    }
  }

  // Only the purge writes: reading makes, moves and migrates nothing.
  history::OrderHistory::Opened opened =
      purge ? history::OrderHistory::Open(path) : history::OrderHistory::OpenForReading(path);
  if (!opened.moved_to.empty())
    platform::WriteStandardError("tozuk history: " + path + " was damaged; it was moved to " +
                                 opened.moved_to + " and a new one begun\n");
  // Tested before the dereference below; the reason for the failure comes from the opening itself.
  if (!opened.history) return Fail(path + " cannot be read: " + opened.problem);
  history::OrderHistory& orders = *opened.history;
  if (purge)
    return orders.Purge() ? 0 : Fail("the history cannot be emptied: " + orders.LastError());
  if (shown) {
    auto order = orders.Find(*shown);
    if (!order) return Fail("no order " + std::to_string(*shown) + " in the history");
    platform::WriteStandardOutput(json ? Dumped(OrderJson(*order)) + "\n"
                                       : history::OrderDetailsText(*order));
    return 0;
  }
  // The orders go out as they are read, however long the history, a block
  // at a time rather than a write a row.
  constexpr size_t kBlock = 64 * 1024;
  // The heading or the opening bracket waits in the same buffer as the first orders, so an empty
  // history still gives a heading, or a valid empty array.
  std::string pending =
      json ? "[" : "    ID  STARTED               WAY       ORDER    FILES  OUTCOME\n";
  bool first = true;
  bool read = orders.ForEach(filter, [json, &first, &pending](const history::OrderRecord& order) {
    if (!json) {
      pending += Row(order);
    } else {
      // Indented as an element of the whole array's dump would be.
      pending += (first ? "\n  " : ",\n  ") + ContinuedLines(Dumped(OrderJson(order)), "  ");
      first = false;
    }
    // Tested after each order, so the buffer holds at most a block and the one order that passed
    // it.
    if (pending.size() >= kBlock) {
      platform::WriteStandardOutput(pending);
      pending.clear();
    }
  });
  // With no orders this makes "[]"; after at least one, the bracket goes on a line of its own.
  if (json) pending += first ? "]\n" : "\n]\n";
  // Written even when the reading broke off, so the orders read so far are shown and the array is
  // closed. Only the message and the exit status 1 then tell that the list is incomplete.
  platform::WriteStandardOutput(pending);
  if (!read) return Fail(path + " cannot be read: " + orders.LastError());
  return 0;
}

}  // namespace shell
