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

bool ModemDelivery::BeginOrder() {
  const comms::Destinations& destinations = context_.destinations;
  session_.destination = destinations.SelectedDestination;
  if (!destinations.DialNumber.empty())
    session_.destination += " (" + destinations.DialNumber + ")";
  return call_.Begin() &&
         session_.header.WriteOrderRecords(session_.order.customer,
                                           OrderHeaderConstants(context_.settings, session_));
}

void ModemDelivery::PrepareFile(const std::string& path, uint64_t size,
                                const orderdata::ProductMix& mix) {
  call_.CountFile(size);
  session_.header.WriteFileRecord(path, size, mix);
}

bool ModemDelivery::OpenChannel() {
  uint64_t header_size = 0;
  if (!CloseOrderHeader(session_, header_size)) return false;
  return call_.Connect(session_.header.HeaderTempPath(), header_size,
                       [this](const std::string& number) {
                         session_.order_number = number;
                         if (session_.learnt) session_.learnt();
                       });
}

bool ModemDelivery::SendFile(const std::string& path, uint64_t size,
                             const orderdata::ProductMix& /*mix*/) {
  // The archive's line names TOZUK.ZIP: the presentations in it follow.
  return call_.SendSlide(
      path, size, session_.compressed ? NamesOf(session_.files, 0) : std::vector<std::string>());
}

void ModemDelivery::FinishOrder() {
  call_.Finish(
      NamesOf(session_.files, session_.unsent_from),
      [this](bool delivered) {
        session_.order_number = call_.login_result().order_number;
        if (delivered) session_.delivered = true;
        context_.progress.OrderEnded(
            {session_.delivered, session_.order_number, session_.destination});
      },
      session_.completed);
  session_.summary = call_.shown_summary();
}

}  // namespace dispatch
