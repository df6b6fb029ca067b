// The destination directory as far as a Send needs it: which destination
// the customer selected. The directory itself comes with the communications
// setup.
#pragma once

#include <string>

namespace comms {

struct Destinations {
  // Below 0: a destination of the customer's own directory is selected; 0 none.
  int CurrentDestination = 0;
  std::string DialNumber;
};

}  // namespace comms
