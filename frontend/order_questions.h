// What an order asks its customer. The desktop asks in its dialogs; tozuk
// send answers from its options, or has no answer, and the order stops as
// refused.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "frontend/notice.h"

namespace frontend {

enum class Answer { kYes, kNo, kNone };

// Takes a directory as typed for a delivery, or gives the refusal to show.
using DirectoryCheck = std::function<std::optional<Notice>(const std::string& typed)>;

class OrderQuestions {
 public:
  virtual ~OrderQuestions() = default;
  // A local directory holds an earlier order's files (listed: first ... last).
  virtual Answer ReplaceEarlierOrder(const std::string& directory, const std::string& listed) = 0;
  // Slides That May Not Image: the files that failed the check and the
  // warnings; Yes sends anyway.
  virtual Answer SendAnyway(const std::vector<std::string>& failed,
                            const std::vector<std::string>& warned) = 0;
  // The documents' PostScript grew (its size, the documents', the line time).
  virtual Answer SendGrown(const std::string& converted, const std::string& documents,
                           const std::string& time) = 0;
  // The directory of a delivery, offered first; Yes once check took one.
  virtual Answer DeliveryDirectory(const std::string& offered, const DirectoryCheck& check) = 0;
};

}  // namespace frontend
