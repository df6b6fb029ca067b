// Which running copy of the program this is. A lock file in the user's
// runtime directory decides: the copy that holds it is the first and serves
// its settings over a local socket beside it; every other copy is a second
// and takes them from there. The lock goes with the process, so a crashed
// first copy blocks no one, and its socket is replaced by the next first.
// The first copy answers from a thread of its own, whatever its own thread
// is doing; the socket appears with the first block it publishes.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace platform {

class InstanceLink {
 public:
  virtual ~InstanceLink() = default;
  virtual bool first() const = 0;
  // A second copy: the bytes the first copy served, all of them or fewer
  // when it went away or was silent for timeout_ms.
  virtual std::string Fetch(int timeout_ms) = 0;
  // The first copy: from now on every copy that asks gets block, until the
  // next Publish replaces it.
  virtual void Publish(std::string block) = 0;
};

// Joins the copies that share directory (made, for the user only, when
// missing); nullopt when the directory cannot be used, and the program then
// runs as a first copy that serves no one.
std::unique_ptr<InstanceLink> JoinInstances(const std::string& directory);

// $XDG_RUNTIME_DIR/tozuk, or /tmp/tozuk-UID without a runtime directory:
// the stem of the directories where copies meet.
std::string UserRuntimeDirectory();

}  // namespace platform
