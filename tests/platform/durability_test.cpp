// A file counts as written only once its bytes are on the disk: the syncs
// the file system layer makes are watched through fsync and syncfs of this
// program's own, which note what they sync and whether its name was there
// yet, and then sync as the system does.
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "tests/support/temp_directory.h"

namespace {

struct Sync {
  dev_t device;
  ino_t inode;  // 0 for a whole file system
  bool named;   // the watched name was there already
};
struct SyncWatch {
  std::string name;
  std::vector<Sync> syncs;
};
// The syncs are seen from inside libc's names: nothing else can carry them.
SyncWatch& Watch() {
  static SyncWatch watch;
  return watch;
}
void Note(int fd, bool whole_file_system) {
  struct stat info;
  if (::fstat(fd, &info) != 0) return;
  Watch().syncs.push_back({info.st_dev, whole_file_system ? 0 : info.st_ino,
                           ::access(Watch().name.c_str(), F_OK) == 0});
}

}  // namespace

extern "C" int fsync(int fd) {
  Note(fd, false);
  return static_cast<int>(::syscall(SYS_fsync, fd));
}
extern "C" int syncfs(int fd) {
  Note(fd, true);
  return static_cast<int>(::syscall(SYS_syncfs, fd));
}

namespace {

TEST(DurabilityTest, AFileIsSyncedBeforeItHasItsName) {
  struct Case {
    const char* label;
    std::function<bool(const std::string& path)> write;
  } cases[] = {
      {"a staged file (a delivered slide)",
       [](const std::string& path) {
         auto file = platform::OpenStagedOutputFile(path);
         return file && file->Write("%!PS\n") == 5 && file->Close();
       }},
      {"a batch of staged files (an order's files)",
       [](const std::string& path) {
         platform::StagedBatch batch;
         auto file = batch.Open(path);
         return file && file->Write("%!PS\n") == 5 && file->Close() && batch.Commit();
       }},
      {"a replaced file (the profile)",
       [](const std::string& path) { return platform::ReplaceFile(path, "[TOZUK]\n", nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    testing_support::TempDirectory dir;
    Watch() = {dir.File("target"), {}};
    ASSERT_TRUE(c.write(Watch().name));
    struct stat written;
    ASSERT_EQ(::stat(Watch().name.c_str(), &written), 0);
    bool synced_before_named = false;
    for (const Sync& sync : Watch().syncs)
      if (sync.device == written.st_dev && (sync.inode == 0 || sync.inode == written.st_ino) &&
          !sync.named)
        synced_before_named = true;
    EXPECT_TRUE(synced_before_named);
  }
}

}  // namespace
