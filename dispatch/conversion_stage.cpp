#include "dispatch/conversion_stage.h"

#include "convert/conversion.h"
#include "dispatch/preflight_stage.h"
#include "platform/path_parts.h"
#include "preview/ghostscript.h"
#include "preview/preflight.h"
#include "resources/string_table.h"
#include "shell/core/document_kind.h"

namespace dispatch {
namespace {

// "deck.odp: its linked content was left out, as documents from others are
// never let fetch anything: http://..., file:///..."
std::string LinkedContentLine(const std::string& name, const std::vector<std::string>& linked) {
  std::string line = name +
                     ": its linked content is missing from its slides (content that a "
                     "document links to is never fetched):";
  for (size_t k = 0; k < linked.size(); ++k)
    line += (k == 0 ? " " : ", ") + preview::PlainLine(linked[k], 120);
  return line;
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
    context.messenger.ShowWarning(context.desktop.main_window, resources::kTextCannotStage,
                                  platform::EnvironmentValue("TMPDIR").value_or("/tmp"));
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
  if (!RunUnderStatus(context, {[&conversions](int ms) { return conversions.Step(ms); },
                                [&conversions] { conversions.Cancel(); },
                                [&conversions] { return conversions.finished(); },
                                conversions.total(), resources::kTextConvertingDocuments}))
    return false;
  std::vector<std::string> failed;
  for (size_t k = 0; k < documents.size(); ++k) {
    const convert::Converted& result = conversions.results()[k];
    std::string name(platform::FileNamePart(documents[k]));
    if (!result.linked.empty()) warnings.push_back(LinkedContentLine(name, result.linked));
    if (!result.done) {
      failed.push_back(name + ": " + result.reason);
      continue;
    }
    filelist::OrderFile& file = sent.files[positions[k]];
    file.path = result.postscript;
    file.size = platform::StatFile(result.postscript).size;
    if (context.document_converted) context.document_converted(documents[k], result.postscript);
  }
  if (failed.empty()) return true;
  if (context.conversion_failed) {
    context.conversion_failed(failed);
  } else {
    ListFilesThatMayNotImage(context, failed, false);
  }
  return false;
}

}  // namespace dispatch
