/*
 * Turns a recorded order into text for reading: times in local time, stored codes as words, mix
 * counts as a list, and the whole order as a block of labelled lines. Paths, the summary and the
 * labelled values go through Shown before they are joined in. A time or code that cannot be
 * interpreted comes back unchanged, so an odd record still prints.
 */
#include "history/order_text.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "base/text_helpers.h"
#include "orderdata/order_values.h"
#include "platform/clock.h"

namespace history {
namespace {

// What came from files and the host shows no control character raw, so
// that none can move the cursor or forge a line.
std::string Shown(std::string_view text, bool lines = false) {
  return shell::EscapedForTerminal(shell::WithoutCr(text), lines);
}

// The words Order Instructions shows for a kept code; an unknown code as
// it is.
std::string ReturnViaWords(const std::string& code) {
  if (code == "C") return "Courier";
  if (code == "M") return "Mail";
  if (code == "P") return "Hold for Pickup";
  return code;
}
std::string PriorityWords(const std::string& code) {
  if (code == "ST") return "Standard";
  if (code == "RU") return "Rush";
  return code;
}
std::string MountsWords(const std::string& code) {
  if (code == "G") return "Glass Mounts";
  if (code == "S") return "without glass mounts";
  return code;
}

}  // namespace

namespace {

// "2027-01-03 08:43:34" (between the date and the time) and the offset
// "-05:00" of a kept UTC time in local time; nullopt for no such time.
std::optional<std::pair<std::string, std::string>> LocalParts(const std::string& utc,
                                                              char between) {
  auto local = platform::LocalTimeOfUtc(utc);
  if (!local) return std::nullopt;
  const platform::LocalDateTime& t = local->when;
  // The sign is printed apart, so the offset is made positive before it is split: -12600 seconds
  // gives 210 minutes, then 3 and 30, printed as "-03:30".
  long offset = std::labs(local->offset_seconds) / 60;
  char when[32], zone[40];
  std::snprintf(when, sizeof when, "%04d-%02d-%02d%c%02d:%02d:%02d", t.year, t.month, t.day,
                between, t.hour, t.minute, t.second);
  std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", local->offset_seconds < 0 ? '-' : '+',
                offset / 60, offset % 60);
  return std::pair{std::string(when), std::string(zone)};
}

}  // namespace

std::string LocalTimeText(const std::string& utc) {
  auto parts = LocalParts(utc, ' ');
  return parts ? parts->first : utc;
}

std::string LocalIsoTime(const std::string& utc) {
  auto parts = LocalParts(utc, 'T');
  // The offset is added only to a converted time, as in "2027-01-03T08:43:34-05:00"; the fallback
  // keeps its stored form.
  return parts ? parts->first + parts->second : utc;
}

// Each count takes its name from the same index in kMixNames, so the two arrays must keep one
// order. Zero counts are left out.
std::string MixText(const std::array<uint16_t, kMixCounts>& mix) {
  std::string text;
  for (size_t k = 0; k < mix.size(); ++k)
    if (mix[k] != 0)
      text += (text.empty() ? "" : ",") + std::string(orderdata::kMixNames[k]) + "=" +
              std::to_string(mix[k]);
  return text.empty() ? "no mix" : text;
}

std::string StartedShort(const OrderRecord& order) {
  // Sixteen characters end after the minutes: "2027-01-03 08:43:34" becomes "2027-01-03 08:43". A
  // shorter text stays whole.
  return LocalTimeText(order.started).substr(0, 16);
}

std::string OrderDetailsText(const OrderRecord& order) {
  std::string text = "Order " + std::to_string(order.id) + "\n";
  // The lines of a text of several line up under its first.
  auto line = [&text](const char* label, const std::string& value, bool lines = false) {
    // An empty value drops its whole line, so unset fields can be handed over without a test.
    if (value.empty()) return;
    // The indent is 14 spaces, the width of every label below; a new label must be padded to
    // match.
    text += label + shell::ContinuedLines(Shown(value, lines), "              ") + "\n";
  };
  line("Started:      ", LocalTimeText(order.started));
  line("Ended:        ", order.ended.empty() ? std::string() : LocalTimeText(order.ended));
  line("Way:          ", std::string(WayName(order.way)) +
                             (order.destination.empty() ? "" : ", " + order.destination));
  line("Order:        ", order.order_number.value_or(""));
  line("Outcome:      ", std::string(OutcomeName(order.outcome)));
  line("Compressed:   ", order.compressed ? "yes" : "no");
  const Instructions& given = order.instructions;
  line("Billing:      ", given.billing);
  line("Return via:   ", ReturnViaWords(given.return_via));
  line("Priority:     ", PriorityWords(given.priority));
  line("Mounts:       ", MountsWords(given.mounts));
  line("PO number:    ", given.purchase_order);
  line("Rush code:    ", given.rush_code);
  line("Courier:      ",
       given.courier + (given.courier_account.empty() ? "" : ", " + given.courier_account));
  // Of the labelled values, only this one is passed as a text of several lines.
  line("Services:     ", given.services, true);
  text += "Files:\n";
  for (const FileRecord& file : order.files) {
    text += "  " + Shown(file.path) + "  " + std::to_string(file.size) + " bytes  " +
            MixText(file.mix) + (file.arrived ? "  arrived" : "  not arrived") + "\n    sha256 " +
            file.sha256 + "\n";
    if (file.sent_size)
      text += "    sent as PostScript: " + std::to_string(*file.sent_size) + " bytes, sha256 " +
              file.sent_sha256 + "\n";
  }
  if (!order.summary.empty()) {
    text += "Summary:\n  " + shell::ContinuedLines(Shown(order.summary, true), "  ");
    // The newline is added only when the summary brought none, so no blank line follows it.
    if (text.back() != '\n') text += '\n';
  }
  return text;
}

}  // namespace history
