/*
 * Deletes an order's header and numbered slide files, giving up with a single warning once a
 * failure is seen in the slide loop.
 */
#include "shell/core/order_cleanup.h"

#include <cstdio>
#include <string>

#include "resources/string_table.h"
#include "shell/core/paths.h"

namespace shell {

void RemoveOrderFiles(Messenger& messenger, std::string_view directory, std::string_view order,
                      unsigned slide_count) {
  bool header_failed = !DeleteFileIn(directory, std::string(order) + ".HDR");
  for (unsigned i = 1; i <= slide_count; ++i) {
    char number[8];
    // Slide 1 of order AB is AB001.SLI; the remainder keeps the number at three digits.
    std::snprintf(number, sizeof number, "%03u", i % 1000);
    bool failed = !DeleteFileIn(directory, std::string(order) + number + ".SLI");
    if (failed || header_failed) {
      messenger.ShowWarning(0, resources::kTextCleanupIncomplete, order);
      return;
    }
  }
}

}  // namespace shell
