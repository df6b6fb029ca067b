#include "tests/support/temp_directory.h"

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

bool ReadsEverything(const std::string& unreadable_file) {
  return std::ifstream(unreadable_file).is_open();
}

bool CanCreateIn(const std::string& directory) {
  std::string probe = directory + "can-create-probe";
  bool created = std::ofstream(probe).is_open();
  std::filesystem::remove(probe);
  return created;
}

}  // namespace testing_support
