// Taking a refused network delivery back out of the delivery directory.
#pragma once

#include <string_view>

namespace shell {

// Deletes directory + order + ".HDR" and the slide files order + 001 to
// slide_count + ".SLI", as many as can go; false when one of them stays
// (the header too when no slide file was counted).
bool RemoveOrderFiles(std::string_view directory, std::string_view order, unsigned slide_count);

}  // namespace shell
