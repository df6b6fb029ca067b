// Before the preflight: the order's documents (PDF files, presentations)
// made into the PostScript that is checked, previewed, described in the
// header and sent; the customer's files are never changed.
#pragma once

#include <memory>

#include "dispatch/pipeline.h"
#include "platform/file_system.h"

namespace dispatch {

// The private directories of conversions, for the removal of killed runs'.
inline constexpr const char* kConvertPrefix = "tozuk-convert-";

// sent: the order with each document's file replaced by its PostScript,
// kept in holder until the Send ends. False when a document could not be
// converted (each named with its reason, and nothing sent) or Cancel
// stopped the conversions. warnings gets a line for each document whose
// linked content was left out.
bool ConvertDocuments(DispatchContext& context, const Order& order, Order& sent,
                      std::unique_ptr<platform::PrivateDirectory>& holder,
                      std::vector<std::string>& warnings);

}  // namespace dispatch
