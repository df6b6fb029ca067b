/*
 * Gives each test a directory of its own under the system's temporary path and lets part of a test
 * run without root's rights. The constructor picks the path that the file helpers build on, and
 * the destructor deletes the tree. The unprivileged run calls its body directly, or forks when the
 * user is root, and then brings the result back as an exit status.
 */
#include "tests/support/temp_directory.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace testing_support {

TempDirectory::TempDirectory() {
  std::random_device random;
  auto base = std::filesystem::temp_directory_path();
  for (;;) {
    auto candidate = base / ("tozuk-test-" + std::to_string(random()));
    // False means the name is already taken, so another number is drawn; other errors throw.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate.string() + "/";
      return;
    }
  }
}

TempDirectory::~TempDirectory() {
  std::error_code ignored;
  // Restore rights a test took away, so that everything can be removed.
  for (auto& entry : std::filesystem::recursive_directory_iterator(
           path_, std::filesystem::directory_options::skip_permission_denied, ignored))
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

void TempDirectory::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream(File(name), std::ios::binary) << bytes;
}

std::string TempDirectory::Read(const std::string& name) const {
  std::ifstream in(File(name), std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void AsUnprivilegedUser(const std::string& tree, const std::function<void()>& body) {
  AsUnprivilegedUser(std::vector<std::string>{tree}, body);
}

void AsUnprivilegedUser(const std::vector<std::string>& trees, const std::function<void()>& body) {
  if (::geteuid() != 0) {
    body();
    return;
  }
  constexpr uid_t kNobody = 65534;
  for (const std::string& tree : trees) {
    // lchown changes a symbolic link itself, not the file it points to.
    std::error_code ignored;
    ::lchown(tree.c_str(), kNobody, kNobody);
    for (auto& entry : std::filesystem::recursive_directory_iterator(tree, ignored))
      ::lchown(entry.path().c_str(), kNobody, kNobody);
  }
  // Text still buffered at the fork would be printed by both processes.
  std::fflush(nullptr);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The user id goes last: without root the groups could no longer be changed.
    bool dropped = ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
    if (dropped) body();
    // _exit skips destructors and stdio flushing, so the child leaves the parent's directories
    // alone but must flush first.
    std::fflush(nullptr);
    ::_exit(dropped && !::testing::Test::HasFailure() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the part run as nobody failed (see above)";
}

}  // namespace testing_support
