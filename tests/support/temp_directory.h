// A fresh directory for one test, removed with everything in it afterwards.
#pragma once

#include <string>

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

// True when the test runs with the right to read any file (root), so that
// the checks of unreadable files cannot be made.
bool ReadsEverything(const std::string& unreadable_file);

// True when a file can be created in the directory (and is removed again).
bool CanCreateIn(const std::string& directory);

}  // namespace testing_support
