// A customer whose billing data are complete, billed to a direct account.
#pragma once

#include "order/customer_record.h"

namespace testing_support {

inline order::CustomerData DirectCustomer() {
  order::CustomerData data;
  auto& billing = data.billing;
  billing.Contact = "Jane Doe";
  billing.Company = "Zukora Graphics";
  billing.Street1 = "1 Main St.";
  billing.City = "Syracuse";
  billing.State = "NY";
  billing.Zip = "13088";
  billing.Phone = "315 555 0100";
  billing.Kind = order::kDirectAccount;
  billing.AccountNumber = "1234567";
  data.order.Priority = "ST";
  data.order.ReturnVia = 'P';
  data.order.MountCode = 'S';
  return data;
}

}  // namespace testing_support
