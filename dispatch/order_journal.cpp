#include "dispatch/order_journal.h"

#include <algorithm>

#include "platform/file_system.h"
#include "platform/path_parts.h"

namespace dispatch {
namespace {

std::string BillingKindName(int16_t kind) {
  switch (kind) {
    case order::kDirectAccount:
      return "account";
    case order::kMasterCard:
      return "mastercard";
    case order::kVisa:
      return "visa";
    case order::kAmex:
      return "amex";
  }
  return "";
}

}  // namespace

history::OrderRecord OrderRecordAtStart(const DispatchContext& context,
                                        const SendSession& session) {
  const order::OrderInstructions& given = context.customer.order;
  history::OrderRecord record;
  record.way = given.SendViaDiskette ? history::Way::kDiskette : history::Way::kModem;
  record.compressed = session.compressed;
  history::Instructions& kept = record.instructions;
  if (given.ReturnVia != '\0') kept.return_via = std::string(1, given.ReturnVia);
  kept.priority = given.Priority;
  if (given.MountCode != '\0') kept.mounts = std::string(1, given.MountCode);
  kept.rush_code = given.RushCode;
  kept.services = given.CustomServices;
  kept.courier = given.CourierName;
  kept.courier_account = given.CourierAccount;
  kept.purchase_order = context.customer.billing.PONumber;
  kept.billing = BillingKindName(context.customer.billing.Kind);
  for (const filelist::OrderFile& file : session.files) {
    history::FileRecord kept_file;
    kept_file.name = std::string(platform::FileNamePart(file.path));
    kept_file.path = file.path;
    kept_file.size = file.size;
    kept_file.sha256 = platform::FileSha256(file.path).value_or("");
    std::copy_n(file.mix.counts.begin(), history::kMixCounts, kept_file.mix.begin());
    record.files.push_back(std::move(kept_file));
  }
  return record;
}

history::Outcome OutcomeOf(const SendSession& session) {
  if (session.delivered) return history::Outcome::kDelivered;
  if (session.state.abort.Cancelled || session.declined) return history::Outcome::kCancelled;
  if (session.refused) return history::Outcome::kRefused;
  return history::Outcome::kFailed;
}

}  // namespace dispatch
