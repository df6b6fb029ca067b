// A build without the desktop has no Trash to move files to: a file is only
// ever deleted for good, after the question that says so.
#include "platform/file_system.h"

namespace platform {

bool CanMoveToTrash(const std::string&) { return false; }
bool MoveToTrash(const std::string&) { return false; }

}  // namespace platform
