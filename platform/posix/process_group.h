// The processes of a process group, as /proc shows them: what a program
// run in a group of its own started, whether it is still there and the
// processor time it took.
#pragma once

#include <sys/types.h>

#include <cstdint>

namespace platform {

struct GroupState {
  int live = 0;              // members that have not ended (zombies have)
  int64_t processor_ms = 0;  // their time, and their ended children's
};

GroupState StateOfGroup(pid_t group);

}  // namespace platform
