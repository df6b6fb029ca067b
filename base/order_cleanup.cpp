#include "base/order_cleanup.h"

#include <string>

#include "base/order_names.h"
#include "base/paths.h"

namespace shell {

bool RemoveOrderFiles(std::string_view directory, std::string_view order, unsigned slide_count) {
  // A file that stays is a failure; one that was never there is not.
  auto removed = [directory](const std::string& name) {
    return DeleteFileIn(directory, name) || !FileExistsIn(directory, name);
  };
  // As much of the order goes as can: a file that stays stops none after it.
  bool complete = removed(OrderHeaderName(order));
  for (unsigned i = 1; i <= slide_count; ++i)
    complete = removed(OrderSlideName(order, i)) && complete;
  return complete;
}

}  // namespace shell
