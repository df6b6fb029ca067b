// A teller that keeps what it was told, for tests of the order's core.
#pragma once

#include <vector>

#include "frontend/notice.h"

namespace testing_support {

class RecordingTeller final : public frontend::Teller {
 public:
  void Tell(const frontend::Notice& notice) override { told.push_back(notice); }
  std::vector<frontend::Notice> told;
};

}  // namespace testing_support
