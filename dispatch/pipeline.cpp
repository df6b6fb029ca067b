/*
 * Runs a Send from validation to the history's final record. SendOrder first checks, converts and
 * preflights the order, and a refusal there returns before a session, channel or journal exists.
 * After that it drives the DeliveryChannel through BeginOrder, PrepareFile, OpenChannel, SendFile
 * and FinishOrder, with the session as shared state and the journal listening. A failed step skips
 * the sending steps after it, but the clean-up, FinishOrder and the journal's End still run.
 */
#include "dispatch/pipeline.h"

#include "dispatch/conversion_stage.h"
#include "dispatch/diskette_channel.h"
#include "dispatch/order_journal.h"
#include "dispatch/preflight_stage.h"
#include "resources/string_table.h"

namespace dispatch {

// The header writer itself says nothing when the close fails, so the customer is told here.
bool CloseOrderHeader(SendSession& session, uint64_t& size) {
  if (session.header.CloseHeaderFile(size)) return true;
  session.told.Tell(frontend::Warning(resources::kTextCannotCreateHeader, {}, false));
  return false;
}

HeaderConstants OrderHeaderConstants(const shell::Settings& settings, const SendSession& session) {
  return {settings.texts.Text(resources::kTextHeaderSource),
          settings.texts.Text(resources::kTextHeaderTag), session.compressed};
}

namespace {

// The channel of each way: a new way is a channel class and its row here.
std::unique_ptr<DeliveryChannel> MakeChannel(DispatchContext& context, SendSession& session,
                                             orderdata::Way way) {
  // Null when the context has no maker for modem channels; SendOrder checks for it.
  switch (way) {
    case orderdata::Way::kDirectory:
      return std::make_unique<DisketteChannel>(context, session);
    case orderdata::Way::kModem:
      return context.modem_channel ? context.modem_channel(session) : nullptr;
  }
  return nullptr;
}

}  // namespace

std::optional<Refusal> ValidateOrder(DispatchContext& context, const Order& order) {
  // Tells the customer and builds the refusal in one step, so the text shown and the one returned
  // are the same.
  auto refuse = [&](Refusal::Check check, unsigned text_id, std::vector<std::string> args = {}) {
    context.progress.Tell(frontend::Warning(text_id, std::move(args)));
    return Refusal{check, {}, text_id};
  };
  if (order.files.empty()) return refuse(Refusal::Check::kNoMix, resources::kTextNoMix);
  if (!order::IsBillingComplete(order.customer.billing, context.settings.minimum_phone_digits))
    return refuse(Refusal::Check::kBilling, resources::kTextBillingIncomplete);
  // The checks below concern the call only; a directory order needs just a mix and complete
  // billing.
  if (order::WayOf(order.customer.order) != orderdata::Way::kModem) return std::nullopt;
  if (context.destinations.CurrentDestination >= 0)
    return refuse(Refusal::Check::kDestination, resources::kTextNoDestination);
  // Told before any conversion, check or compression: without the
  // password no call is made.
  const shell::HostCredentials& host = context.settings.host;
  // Tested before the plain missing password, so that the customer learns which file could not be
  // read.
  if (!host.password && !host.unreadable.empty())
    return refuse(Refusal::Check::kHostPassword, resources::kTextHostFileUnreadable,
                  {host.unreadable.front(), host.own_file});
  if (!host.password) return refuse(Refusal::Check::kHostPassword, resources::kTextNoHostPassword);
  return std::nullopt;
}

// The result tells the stages apart: a refusal means nothing was begun, validated means the checks
// passed, and delivered comes from the channel's report.
SendResult SendOrder(DispatchContext& context, const Order& given) {
  SendResult result;
  if ((result.refusal = ValidateOrder(context, given))) return result;
  // Documents go as the PostScript made of them, kept until the Send ends.
  Order order;
  // Declared at this level so that the converted files outlive every step that reads them.
  std::unique_ptr<platform::PrivateDirectory> converted;
  std::vector<std::string> warnings;
  if (!ConvertDocuments(context, given, order, converted, warnings)) {
    // Text 0: this refusal carries no message of its own, as with the preflight below.
    result.refusal = Refusal{Refusal::Check::kConversion, {}, 0};
    return result;
  }
  if (!PreflightOrder(context, order.files, warnings)) {
    result.refusal = Refusal{Refusal::Check::kPreflight, {}, 0};
    return result;
  }
  // Found half-way, an unreadable file would leave a header alone at the
  // destination (and the preflight may be off).
  for (const orderdata::OrderFile& file : order.files)
    if (platform::OpenInputFile(file.path) == nullptr) {
      context.progress.Tell(frontend::Warning(resources::kTextFileUnreadable, {file.path}));
      result.refusal =
          Refusal{Refusal::Check::kUnreadable, file.path, resources::kTextFileUnreadable};
      return result;
    }
  result.validated = true;

  SendSession session(context.strings, context.progress, context.header_opener, order, given.files);
  std::unique_ptr<DeliveryChannel> channel =
      MakeChannel(context, session, order::WayOf(order.customer.order));
  if (!channel) return result;  // every context makes modem channels

  // Nothing counts as unsent until a file is tried, so an order that stops earlier, or goes as an
  // archive, names no unsent files.
  session.unsent_from = session.files.size();
  // Set before the journal and BeginOrder, which both read it: the history and the header state
  // whether the order is compressed.
  session.compressed = order.compress && context.compression != nullptr;
  // The record begins before anything can fail.
  OrderJournal journal(context, session);
  // The first step that stops the order says why.
  StepStatus stop = StepStatus::kGoing;
  // Keeps the first status other than kGoing, and returns whether this step may go on. After
  // kDeclined, a later kFailed does not change the outcome.
  auto going = [&stop](StepStatus status) {
    if (stop == StepStatus::kGoing) stop = status;
    return status == StepStatus::kGoing;
  };
  // Compression runs first; if it fails, BeginOrder is not called.
  bool begun = going(!session.compressed || context.compression(session) ? StepStatus::kGoing
                                                                         : StepStatus::kFailed) &&
               going(channel->BeginOrder());

  // Runs for compressed orders too: the header lists the single files even when one archive
  // carries them.
  if (begun)
    for (const orderdata::OrderFile& file : session.files)
      channel->PrepareFile(file.path, file.size, file.mix);

  bool open = false;
  if (begun) {
    if (session.compressed) {
      session::SendTotals& totals = session.state.totals;
      // Set after the PrepareFile loop, so that the totals are those of the one archive and not of
      // the files in it.
      totals.TotalBytes = static_cast<uint32_t>(session.archive_size);
      totals.FileCount = 1;
      totals.EstimatedMinutes =
          orderdata::EstimateMinutes(session.archive_size, context.comm.LineSpeed);
    }
    open = going(channel->OpenChannel(journal));
  }

  if (open) {
    if (session.compressed) {
      FileResult sent =
          channel->SendFile(session.archive_path, session.archive_size, orderdata::ProductMix{});
      // The archive holds all files, so its arrival marks each of them.
      if (sent.fate == FileResult::Fate::kArrived) journal.NoteEveryArrival();
      going(sent.stop);
    } else {
      for (size_t k = 0; k < session.files.size(); ++k) {
        const orderdata::OrderFile& file = session.files[k];
        // Moved on before the sending, so that the file being tried is not among the unsent ones
        // if it stops the order.
        session.unsent_from = k + 1;
        FileResult sent = channel->SendFile(file.path, file.size, file.mix);
        if (sent.fate == FileResult::Fate::kArrived) journal.NoteArrival(k);
        // A file that did not arrive may let the next go (one refused alone).
        if (sent.stop != StepStatus::kGoing) {
          going(sent.stop);
          break;
        }
      }
    }
  }

  // Done on every path from here, as the file can hold a card number. A channel must have finished
  // reading the header before FinishOrder.
  session.header.DiscardHeaderFile();
  // Called even when BeginOrder or OpenChannel failed, so a channel must cope with an order that
  // never opened.
  ChannelReport report = channel->FinishOrder(journal);
  // Filled in before End, which copies the summary into the result and the history: without one
  // from the channel, the last message told stands in.
  if (report.summary.empty()) report.summary = session.told.last();
  journal.End(report, OutcomeOf(report.delivered, session.state.abort.Cancelled, stop), result);
  session.staging.reset();
  result.delivered = report.delivered;
  return result;
}

}  // namespace dispatch
