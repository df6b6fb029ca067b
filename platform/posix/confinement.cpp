#include "platform/posix/confinement.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

namespace platform {
namespace {

// The kernel's interface (linux/landlock.h), as its newer versions have it:
// the system's header may be older than the kernel.
struct RulesetAttributes {
  uint64_t handled_access_fs;
  uint64_t handled_access_net;
  uint64_t scoped;
};
struct [[gnu::packed]] PathBeneathAttributes {
  uint64_t allowed_access;
  int32_t parent_fd;
};
constexpr int kRulePathBeneath = 1;
constexpr unsigned kAskVersion = 1;

constexpr uint64_t kExecute = 1 << 0, kWriteFile = 1 << 1, kReadFile = 1 << 2,
                   kReadDirectory = 1 << 3, kRemoveFile = 1 << 5, kMakeSocket = 1 << 9,
                   kRefer = 1 << 13, kTruncate = 1 << 14, kDeviceIoctl = 1 << 15;
constexpr uint64_t kBindTcp = 1 << 0, kConnectTcp = 1 << 1;
constexpr uint64_t kScopeAbstractSockets = 1 << 0;

// Every file-system right the ABI version knows.
uint64_t FileRights(int abi) {
  uint64_t rights = (uint64_t{1} << 13) - 1;
  if (abi >= 2) rights |= kRefer;
  if (abi >= 3) rights |= kTruncate;
  if (abi >= 5) rights |= kDeviceIoctl;
  return rights;
}

// The rights that apply to a file itself (not a directory).
constexpr uint64_t kOnFiles = kExecute | kWriteFile | kReadFile | kTruncate | kDeviceIoctl;

// What the system offers every program: its programs, libraries, fonts and
// settings to read, never a user's files.
constexpr const char* kSystemTrees[] = {"/usr",
                                        "/etc",
                                        "/lib",
                                        "/lib32",
                                        "/lib64",
                                        "/libx32",
                                        "/bin",
                                        "/sbin",
                                        "/opt",
                                        "/var/lib",
                                        "/var/spool/libreoffice",
                                        "/var/cache/fontconfig",
                                        "/sys"};
// Read and written as every program does (a process's own state, /dev/null).
constexpr const char* kSystemDevices[] = {"/proc", "/dev"};
// Where LibreOffice makes (and at its end removes) the socket through which
// its copies find each other, whatever $TMPDIR says: nothing there is read.
constexpr const char* kSocketPlaces[] = {"/tmp", "/var/tmp"};

void Allow(int ruleset, const std::string& path, uint64_t rights, uint64_t handled) {
  int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
  if (fd < 0) return;  // what is not there needs no rule
  PathBeneathAttributes rule{rights & handled, fd};
  if (::syscall(SYS_landlock_add_rule, ruleset, kRulePathBeneath, &rule, 0) != 0) {
    // A file takes only the rights of files.
    rule.allowed_access &= kOnFiles;
    ::syscall(SYS_landlock_add_rule, ruleset, kRulePathBeneath, &rule, 0);
  }
  ::close(fd);
}

}  // namespace

int MakeConfinementRuleset(const ConfinementPaths& paths) {
  long abi = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, kAskVersion);
  if (abi < 1) return -1;
  RulesetAttributes attributes{FileRights(static_cast<int>(abi)), 0, 0};
  size_t size = sizeof attributes.handled_access_fs;
  if (abi >= 4) {
    attributes.handled_access_net = kBindTcp | kConnectTcp;  // no rule allows either
    size += sizeof attributes.handled_access_net;
  }
  if (abi >= 6) {
    attributes.scoped = kScopeAbstractSockets;
    size += sizeof attributes.scoped;
  }
  int ruleset = static_cast<int>(::syscall(SYS_landlock_create_ruleset, &attributes, size, 0));
  if (ruleset < 0) return -1;
  const uint64_t handled = attributes.handled_access_fs;
  const uint64_t read = kExecute | kReadFile | kReadDirectory;
  for (const char* tree : kSystemTrees) Allow(ruleset, tree, read, handled);
  for (const char* tree : kSystemDevices)
    Allow(ruleset, tree, read | kWriteFile | kTruncate | kDeviceIoctl, handled);
  for (const char* place : kSocketPlaces) Allow(ruleset, place, kMakeSocket | kRemoveFile, handled);
  for (const std::string& path : paths.readable) Allow(ruleset, path, read, handled);
  for (const std::string& path : paths.writable) Allow(ruleset, path, handled, handled);
  return ruleset;
}

bool EnterConfinement(int ruleset_fd) {
  // Only loopback, down, in a namespace of its own: as root directly, as a
  // user inside a user namespace of its own; where neither is allowed,
  // Landlock's TCP rules still hold.
  if (::unshare(CLONE_NEWNET) != 0) ::unshare(CLONE_NEWUSER | CLONE_NEWNET);
  if (ruleset_fd < 0) return true;
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
  return ::syscall(SYS_landlock_restrict_self, ruleset_fd, 0) == 0;
}

}  // namespace platform
