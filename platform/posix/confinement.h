// A child shut in before it runs a program from outside: Landlock rules
// that leave it the system's files to read and only the given directories
// to write, and no network (a network namespace of its own where the
// system allows one, Landlock's TCP rules where the kernel has them).
#pragma once

#include <string>
#include <vector>

namespace platform {

struct ConfinementPaths {
  std::vector<std::string> writable;  // directories, with everything beneath
  std::vector<std::string> readable;  // files or directories besides the system's
};

// The Landlock ruleset for the paths, made before the fork; -1 where the
// kernel has no Landlock (the child then runs without it). The caller
// closes it after the start.
int MakeConfinementRuleset(const ConfinementPaths& paths);

// In the child, after the fork: the ruleset applied and a network
// namespace entered where allowed. False (errno set) when the ruleset could
// not be applied.
bool EnterConfinement(int ruleset_fd);

}  // namespace platform
