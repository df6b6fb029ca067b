#include "base/order_cleanup.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_directory.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

// A refused order taken back out of the directory: a failure when any of
// its files stays, the header alone too; a file never written is no failure.
TEST(OrderCleanupTest, AFileThatStaysIsAFailure) {
  struct Case {
    const char* name;
    std::vector<std::string> files;  // a name ending in "/" stays: a directory in its place
    unsigned slides;
    bool stays;
  };
  for (const Case& c : {
           Case{"all removed", {"ABCAA.HDR", "ABCAA001.SLI", "ABCAA002.SLI"}, 2, false},
           Case{"nothing was written", {}, 0, false},
           Case{"the header stays, no slides", {"ABCAA.HDR/"}, 0, true},
           Case{"the header stays", {"ABCAA.HDR/", "ABCAA001.SLI"}, 1, true},
           Case{"a slide stays", {"ABCAA.HDR", "ABCAA001.SLI/"}, 1, true},
       }) {
    testing_support::TempDirectory dir;
    for (const std::string& file : c.files) {
      if (file.back() == '/')
        fs::create_directories(dir.File(file + "inside"));
      else
        dir.Write(file, "order");
    }
    EXPECT_EQ(RemoveOrderFiles(dir.path(), "ABCAA", c.slides), !c.stays) << c.name;
    for (const std::string& file : c.files) {
      if (file.back() != '/') {
        EXPECT_FALSE(fs::exists(dir.File(file))) << c.name << ": " << file;
      }
    }
  }
}

}  // namespace
}  // namespace shell
