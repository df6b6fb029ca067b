#include "platform/posix/process_group.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace platform {

GroupState StateOfGroup(pid_t group) {
  static const long kTicksPerSecond = ::sysconf(_SC_CLK_TCK);
  GroupState state;
  DIR* processes = ::opendir("/proc");
  if (processes == nullptr) return state;
  int64_t ticks = 0;
  while (const dirent* entry = ::readdir(processes)) {
    if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
    std::string path = std::string("/proc/") + entry->d_name + "/stat";
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    char text[1024];
    ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (got <= 0) continue;
    text[got] = '\0';
    // After the name in parentheses (which may hold anything): the state,
    // the parent, the group, ... the times from the 14th field on. A
    // member's ended children that it waited for count with it (as
    // LibreOffice's launcher waits for the program that works).
    const char* after_name = std::strrchr(text, ')');
    if (after_name == nullptr) continue;
    char run_state = 0;
    long member_of = 0;
    unsigned long long user = 0, system = 0;
    long long children_user = 0, children_system = 0;
    if (std::sscanf(after_name + 2,
                    "%c %*d %ld %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu %lld %lld", &run_state,
                    &member_of, &user, &system, &children_user, &children_system) != 6 ||
        member_of != group)
      continue;
    if (run_state != 'Z' && run_state != 'X') ++state.live;
    ticks += static_cast<int64_t>(user + system) + children_user + children_system;
  }
  ::closedir(processes);
  state.processor_ms = kTicksPerSecond > 0 ? ticks * 1000 / kTicksPerSecond : 0;
  return state;
}

}  // namespace platform
