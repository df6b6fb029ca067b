/*
 * Carries an order over one modem call by turning the pipeline's steps into calls on call_.
 * BeginOrder starts the header, PrepareFile adds each file to it, and OpenChannel closes it and
 * connects with its path and size. SendFile then passes on one file or the archive, and
 * FinishOrder ends the call and builds the report. destination_ and number_ are kept on the way
 * because the events and the report need them later.
 */
#include "dispatch/modem_delivery.h"

#include <vector>

#include "platform/path_parts.h"

namespace dispatch {
namespace {

std::vector<std::string> NamesOf(const std::vector<orderdata::OrderFile>& files, size_t from) {
  std::vector<std::string> names;
  for (size_t k = from; k < files.size(); ++k)
    names.emplace_back(platform::FileNamePart(files[k].path));
  return names;
}

}  // namespace

ModemDelivery::ModemDelivery(DispatchContext& context, SendSession& session,
                             platform::CommDriver& driver, platform::Clock& clock)
    : context_(context),
      session_(session),
      call_(
          session::ModemOrderContext{context.strings, context.settings,
                                     session.order.customer.billing, context.comm,
                                     context.destinations, context.port_override, context.progress,
                                     session.told, session.state.abort, session.state.totals},
          driver, clock) {}

StepStatus ModemDelivery::BeginOrder() {
  const comms::Destinations& destinations = context_.destinations;
  destination_ = destinations.SelectedDestination;
  // "Bureau" with number 555 gives "Bureau (555)"; without a number the name stands alone.
  if (!destinations.DialNumber.empty()) destination_ += " (" + destinations.DialNumber + ")";
  // The header comes second, so no file with billing data is made when the call cannot begin.
  bool begun = call_.Begin() &&
               session_.header.WriteOrderRecords(session_.order.customer,
                                                 OrderHeaderConstants(context_.settings, session_));
  return begun ? StepStatus::kGoing : StepStatus::kFailed;
}

void ModemDelivery::PrepareFile(const std::string& path, uint64_t size,
                                const orderdata::ProductMix& mix) {
  call_.CountFile(size);
  session_.header.WriteFileRecord(path, size, mix);
}

StepStatus ModemDelivery::OpenChannel(ChannelEvents& events) {
  // Told before the header and the call can fail, so that the history knows the destination of a
  // failed order too.
  events.Learnt(history::Way::kModem, destination_, std::nullopt);
  uint64_t header_size = 0;
  // Connect needs the final size, so the header must be complete and closed first.
  if (!CloseOrderHeader(session_, header_size)) return StepStatus::kFailed;
  bool connected = call_.Connect(session_.header.HeaderTempPath(), header_size,
                                 [this, &events](const std::string& number) {
                                   // Stored before it is passed on, for the callbacks in
                                   // FinishOrder; it stays empty if the host gives no number.
                                   number_ = number;
                                   events.Learnt(history::Way::kModem, destination_, number_);
                                 });
  return connected ? StepStatus::kGoing : StepStatus::kFailed;
}

FileResult ModemDelivery::SendFile(const std::string& path, uint64_t size,
                                   const orderdata::ProductMix& /*mix*/) {
  // The archive's line names TOZUK.ZIP: the presentations in it follow.
  session::SlideResult sent = call_.SendSlide(
      path, size, session_.compressed ? NamesOf(session_.files, 0) : std::vector<std::string>());
  if (sent.arrived) return {FileResult::Fate::kArrived, StepStatus::kGoing};
  // The file's fate and the order's are separate: one file may fail and the next still go.
  return {FileResult::Fate::kNotArrived,
          sent.next_may_follow ? StepStatus::kGoing : StepStatus::kFailed};
}

ChannelReport ModemDelivery::FinishOrder(ChannelEvents& events) {
  ChannelReport report;
  report.destination = destination_;
  // unsent_from is one past the last file tried. If the third of five stops the order it is 3, and
  // the fourth and fifth are named.
  session::CallEnd end = call_.Finish(
      NamesOf(session_.files, session_.unsent_from),
      [this](bool complete) {
        context_.progress.OrderEnded({complete, number_, destination_});
      },
      [&events, this] { events.Completed(number_); });
  report.delivered = end.complete;
  report.number = end.order_number;
  report.summary = end.summary;
  return report;
}

}  // namespace dispatch
