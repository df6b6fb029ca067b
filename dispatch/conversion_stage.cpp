#include "dispatch/conversion_stage.h"

#include "base/document_kind.h"
#include "base/text_helpers.h"
#include "convert/conversion.h"
#include "dispatch/preflight_stage.h"
#include "orderdata/order_values.h"
#include "platform/path_parts.h"
#include "preview/ghostscript.h"
#include "preview/preflight.h"
#include "resources/string_table.h"

namespace dispatch {
namespace {

// "deck.odp: its linked content is missing from its slides (...):
// http://..., file:///..."
std::string LinkedContentLine(const std::string& name, const std::vector<std::string>& linked) {
  std::string line = name +
                     ": its linked content is missing from its slides (content that a "
                     "document links to is never fetched):";
  for (size_t k = 0; k < linked.size(); ++k)
    line += (k == 0 ? " " : ", ") + preview::PlainLine(linked[k], 120);
  return line;
}

// How much a conversion may grow an order before the customer is told:
// PostScript of many pictures can be hundreds of times its document. A
// small document's PostScript carries its converter's prologue (some 10 KB):
// growth below a megabyte is never told.
constexpr uint64_t kMostGrowth = 5;
constexpr uint64_t kLeastToldGrowth = uint64_t{1} << 20;
constexpr uint32_t kMostModemMinutes = 60;

// The order's size and time as they will go, told; an order that its
// documents' PostScript made much larger (or longer on the line than an
// hour) is asked about before anything goes (tozuk send warns and goes
// on). False when the customer said No.
bool GrowthAccepted(DispatchContext& context, const Order& order, const Order& sent,
                    const std::vector<size_t>& positions) {
  uint64_t documents = 0, converted = 0, total = 0;
  for (size_t position : positions) {
    documents += order.files[position].size;
    converted += sent.files[position].size;
  }
  for (const orderdata::OrderFile& file : sent.files) total += file.size;
  const bool by_modem = order::WayOf(order.customer.order) == orderdata::Way::kModem;
  const uint32_t minutes = orderdata::EstimateMinutes(total, context.comm.LineSpeed);
  context.progress.Estimated(total, by_modem ? minutes : 0, context.comm.LineSpeed);
  const bool grew =
      converted > kMostGrowth * documents && converted - documents >= kLeastToldGrowth;
  if (!grew && !(by_modem && minutes > kMostModemMinutes)) return true;
  std::string time = by_modem ? ": " + shell::LineTimeInWords(minutes, context.comm.LineSpeed) : "";
  return context.questions.SendGrown(shell::SizeInWords(converted), shell::SizeInWords(documents),
                                     time) == frontend::Answer::kYes;
}

}  // namespace

bool ConvertDocuments(DispatchContext& context, const Order& order, Order& sent,
                      std::unique_ptr<platform::PrivateDirectory>& holder,
                      std::vector<std::string>& warnings) {
  sent = order;
  std::vector<size_t> positions;
  std::vector<std::string> documents;
  for (size_t k = 0; k < order.files.size(); ++k)
    if (shell::NeedsConversion(order.files[k].path)) {
      positions.push_back(k);
      documents.push_back(order.files[k].path);
    }
  if (documents.empty()) return true;
  holder = platform::PrivateDirectory::Create(kConvertPrefix);
  if (!holder) {
    context.progress.Tell(frontend::Warning(
        resources::kTextCannotStage, {platform::EnvironmentValue("TMPDIR").value_or("/tmp")}));
    return false;
  }
  convert::ConversionTools tools = convert::FindConversionTools();
  if (!context.ghostscript.empty()) tools.ghostscript = context.ghostscript;
  // Side by side, LibreOffice's runs share the machine's memory.
  preview::OfficeShare share = preview::ShareOfMachine(
      platform::UsableMemory(), std::min(platform::UsableProcessors(), preview::kMostAtOnce));
  convert::ConversionLimits limits;
  limits.ghostscript = context.preflight_limits;
  limits.office = share.limits;
  convert::Conversions conversions(documents, holder->path(), tools, limits, share.at_once);
  // The pages written so far of the documents at work, told after each step
  // and shown in the status window: "deck.odp: page 120 of 3000".
  auto name_of = [&documents](size_t index) {
    return std::string(platform::FileNamePart(documents[index]));
  };
  auto step = [&conversions, &context, &name_of](int ms) {
    bool done = conversions.Step(ms);
    for (const convert::Conversions::Progress& at : conversions.progress())
      context.progress.Converting(name_of(at.index), at.page, at.pages);
    return done;
  };
  auto pages_told = [&conversions, &name_of] {
    std::string told;
    for (const convert::Conversions::Progress& at : conversions.progress())
      told += (told.empty() ? "" : ", ") + name_of(at.index) + ": page " + std::to_string(at.page) +
              " of " + std::to_string(at.pages);
    return told;
  };
  if (!RunUnderStatus(context, frontend::Stage::kConverting,
                      {step, [&conversions] { conversions.Cancel(); },
                       [&conversions] { return conversions.finished(); }, conversions.total(),
                       resources::kTextConvertingDocuments, pages_told}))
    return false;
  std::vector<std::string> failed;
  for (size_t k = 0; k < documents.size(); ++k) {
    const convert::Converted& result = conversions.results()[k];
    const std::string name = name_of(k);
    if (!result.linked.empty()) warnings.push_back(LinkedContentLine(name, result.linked));
    if (!result.done) {
      failed.push_back(name + ": " + result.reason);
      if (!result.detail.empty())
        context.progress.Said(frontend::Source::kConverter, name + ": " + result.detail);
      continue;
    }
    orderdata::OrderFile& file = sent.files[positions[k]];
    file.path = result.postscript;
    file.size = platform::StatFile(result.postscript).size;
    context.progress.Converted(documents[k], result.postscript);
  }
  if (failed.empty()) return GrowthAccepted(context, order, sent, positions);
  context.progress.ConversionFailed(failed);
  return false;
}

}  // namespace dispatch
