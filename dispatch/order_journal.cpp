/*
 * Keeps the history's record of a Send in step with what happens. The constructor begins the
 * record from a snapshot of the order, the channel's events and the pipeline's arrival notes
 * update it, and End closes it and fills the SendResult. arrived_ holds one mark per file and is
 * kept even without a recorder, because the result needs it.
 */
#include "dispatch/order_journal.h"

#include "dispatch/diskette_channel.h"

#include <algorithm>

#include "platform/digest.h"
#include "platform/file_system.h"
#include "platform/path_parts.h"

namespace dispatch {
history::OrderRecord OrderRecordAtStart(const DispatchContext& context,
                                        const SendSession& session) {
  const order::OrderInstructions& given = session.order.customer.order;
  history::OrderRecord record;
  // Until the directory is chosen, the one its dialog offers tells the way.
  record.way = history::Way::kModem;
  if (order::WayOf(given) == orderdata::Way::kDirectory)
    record.way = DirectoryWay(
        context.settings.profile(context.strings)
            .ReadSetting(context.settings.section(), shell::kKeyDiskPath, "", shell::kPathSize));
  record.compressed = session.compressed;
  history::Instructions& kept = record.instructions;
  // A zero character means no choice; converted as it is, it would give a string of length one
  // instead of an empty one.
  if (given.ReturnVia != '\0') kept.return_via = std::string(1, given.ReturnVia);
  kept.priority = given.Priority;
  if (given.MountCode != '\0') kept.mounts = std::string(1, given.MountCode);
  kept.rush_code = given.RushCode;
  kept.services = given.CustomServices;
  kept.courier = given.CourierName;
  kept.courier_account = given.CourierAccount;
  kept.purchase_order = session.order.customer.billing.PONumber;
  kept.billing = order::BillingKindWord(session.order.customer.billing);
  // customer_files and files run in parallel: position k must be the same document in both, before
  // and after conversion.
  for (size_t k = 0; k < session.customer_files.size(); ++k) {
    const orderdata::OrderFile& file = session.customer_files[k];
    history::FileRecord kept_file;
    kept_file.name = std::string(platform::FileNamePart(file.path));
    kept_file.path = file.path;
    kept_file.size = file.size;
    // A file that cannot be hashed gets an empty digest and does not stop the order.
    kept_file.sha256 = platform::FileSha256(file.path).value_or("");
    // A document went as the PostScript made of it.
    if (const orderdata::OrderFile& sent = session.files[k]; sent.path != file.path) {
      kept_file.sent_size = sent.size;
      kept_file.sent_sha256 = platform::FileSha256(sent.path).value_or("");
    }
    std::copy_n(file.mix.counts.begin(), history::kMixCounts, kept_file.mix.begin());
    record.files.push_back(std::move(kept_file));
  }
  return record;
}

// The order of the tests decides: a delivered order stays delivered even if Cancel was pressed,
// and a cancelled one is not called refused or failed.
history::Outcome OutcomeOf(bool delivered, bool cancelled, StepStatus stop) {
  if (delivered) return history::Outcome::kDelivered;
  if (cancelled || stop == StepStatus::kDeclined) return history::Outcome::kCancelled;
  if (stop == StepStatus::kRefused) return history::Outcome::kRefused;
  return history::Outcome::kFailed;
}

OrderJournal::OrderJournal(DispatchContext& context, SendSession& session)
    : recorder_(context.recorder), arrived_(session.files.size(), false) {
  if (recorder_) recorder_->Begin(OrderRecordAtStart(context, session));
}

void OrderJournal::Learnt(history::Way way, const std::string& destination,
                          const std::optional<std::string>& number) {
  // With neither a destination nor a number there is nothing to tell, and what was recorded before
  // stays.
  if (recorder_ && (!destination.empty() || number))
    recorder_->SetDestination(way, destination, number);
}

void OrderJournal::NoteArrival(size_t position) {
  // A position out of range or already marked is ignored, so the recorder hears of each arrival
  // once, though several callers may report it.
  if (position >= arrived_.size() || arrived_[position]) return;
  arrived_[position] = true;
  if (recorder_) recorder_->Arrived(position);
}

void OrderJournal::NoteEveryArrival() { NoteArrivalsUntil(arrived_.size()); }

void OrderJournal::Completed(const std::optional<std::string>& number) {
  NoteEveryArrival();
  if (recorder_) recorder_->Delivered(number, arrived_.size());
}

void OrderJournal::NoteArrivalsUntil(size_t until) {
  for (size_t position = 0; position < until; ++position) NoteArrival(position);
}

// Called once the channel has reported. Files the report counts as arrived go through NoteArrival
// and so reach the recorder; the two fills after it change only the marks for the result.
void OrderJournal::End(const ChannelReport& report, history::Outcome outcome, SendResult& result) {
  Learnt(report.way, report.destination, report.number);
  if (report.arrived) NoteArrivalsUntil(*report.arrived);
  if (report.delivered) std::fill(arrived_.begin(), arrived_.end(), true);
  // Must come after the steps above: an order taken back has no arrived files, whatever was marked
  // earlier.
  if (report.taken_back) std::fill(arrived_.begin(), arrived_.end(), false);
  result.outcome = outcome;
  result.order_number = report.number;
  result.arrived = arrived_;
  result.summary = report.summary;
  // Files are marked as they arrive; only an order taken back unmarks them.
  if (recorder_)
    recorder_->End(outcome, result.order_number, result.summary,
                   report.taken_back ? 0 : arrived_.size());
}

}  // namespace dispatch
