// A fresh directory for one test, removed with everything in it afterwards.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

class TempDirectory {
 public:
  TempDirectory();
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  // The directory, ending in "/".
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + name; }
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;

 private:
  std::string path_;
};

// Runs body as a user without the right to read and write everything: as
// the test's own user, or, when the test runs as root (as CI does), in a
// child process as nobody, who is given the tree first. Failures of body
// fail the test either way.
void AsUnprivilegedUser(const std::string& tree, const std::function<void()>& body);
// The same with several trees given to nobody.
void AsUnprivilegedUser(const std::vector<std::string>& trees, const std::function<void()>& body);

}  // namespace testing_support
