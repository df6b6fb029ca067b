// One order as it goes: what the customer chose, taken once as Send begins
// (the desktop from its records and its list, tozuk send from its options),
// and never changed by the delivery.
#pragma once

#include <vector>

#include "orderdata/customer_data.h"
#include "orderdata/order_values.h"

namespace orderdata {

struct Order {
  CustomerData customer;         // the instructions and the billing
  std::vector<OrderFile> files;  // the files with a mix, in the list's order
  bool compress = false;         // one archive, where an archiver is plugged in
};

}  // namespace orderdata
