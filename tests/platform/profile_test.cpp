/*
 * Checks reading and writing of INI profiles, with the weight on what a write does to the file
 * already there. Reads are tried with cut buffers, defaults and odd numbers. Writes must keep the
 * file's mode, its other keys and a link in its place, and must refuse a target that cannot be
 * read or is no regular file. One test forks, to let two processes write the same profile at once.
 */
#include "platform/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "tests/support/temp_directory.h"

namespace platform {
namespace {

using testing_support::TempDirectory;

// Each test gets a fresh object and so an empty directory: no profile exists until the test makes
// one.
class ProfileTest : public ::testing::Test {
 protected:
  std::string Path() const { return dir_.File("TOZUK.INI"); }
  TempDirectory dir_;
};

TEST_F(ProfileTest, ReadsTextCutToTheBufferWithItsDefault) {
  dir_.Write("TOZUK.INI", "[S]\nKey=abcdef\n");
  EXPECT_EQ(GetPrivateProfileString("S", "Key", "dflt", 80, Path()), "abcdef");
  // The size counts the closing zero, as in a C buffer: 4 leaves "abc" and 1 leaves nothing. The
  // default is cut the same way, "default" to "def".
  EXPECT_EQ(GetPrivateProfileString("S", "Key", "dflt", 4, Path()), "abc");
  EXPECT_EQ(GetPrivateProfileString("S", "Key", "dflt", 1, Path()), "");
  EXPECT_EQ(GetPrivateProfileString("S", "Other", "default", 4, Path()), "def");
  EXPECT_EQ(GetPrivateProfileString("S", "Key", "dflt", 80, dir_.File("missing.ini")), "dflt");
}

TEST_F(ProfileTest, ReadsIntegers) {
  dir_.Write("TOZUK.INI", "[S]\nA=12\nB=12abc\nC=abc\nD=\nE=-3\nF=99999999999\n");
  struct Case {
    const char* key;
    int expected;
  };
  // Leading digits count, so "12abc" is 12, and text without any is 0. The default 7 is used only
  // for a missing or empty value, and a number too large stops at the highest int.
  for (const Case& c : {Case{"A", 12}, Case{"B", 12}, Case{"C", 0}, Case{"D", 7}, Case{"E", -3},
                        Case{"F", 0x7fffffff}, Case{"Missing", 7}}) {
    EXPECT_EQ(GetPrivateProfileInt("S", c.key, 7, Path()), c.expected) << c.key;
  }
}

TEST_F(ProfileTest, WritesThroughARenameAndKeepsTheFileMode) {
  ASSERT_TRUE(WritePrivateProfileString("S", "K", "v", Path()));
  EXPECT_EQ(dir_.Read("TOZUK.INI"), "[S]\nK=v\n");
  namespace fs = std::filesystem;
  EXPECT_EQ(fs::status(Path()).permissions(), fs::perms::owner_read | fs::perms::owner_write);

  // Differs from the mode a new file gets, so finding it after the next write shows that the
  // replacement took it over.
  fs::permissions(Path(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(WritePrivateProfileString("S", "K", "w", Path()));
  EXPECT_EQ(dir_.Read("TOZUK.INI"), "[S]\nK=w\n");
  EXPECT_EQ(fs::status(Path()).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // Nothing of the temporary file stays behind (the lock file does).
  for (const auto& entry : fs::directory_iterator(dir_.path()))
    EXPECT_TRUE(entry.path().filename() == "TOZUK.INI" ||
                entry.path().filename() == ".TOZUK.INI.lock")
        << entry.path();
}

TEST_F(ProfileTest, TwoProgramsWritingAtOnceLoseNoKey) {
  constexpr int kKeys = 150;
  // The prefix keeps the two writers' keys apart (a0 to a149, b0 to b149), so a key can only go
  // missing when one process writes back a file it read before the other's change.
  auto write_keys = [this](char prefix) {
    for (int i = 0; i < kKeys; ++i)
      WritePrivateProfileString("S", std::string(1, prefix) + std::to_string(i), "v", Path());
  };
  // Empties the output buffers so that the child does not inherit text still to be printed.
  std::fflush(nullptr);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child leaves by _exit, which skips the fixture's destructor; otherwise it would delete
    // the directory the parent still uses.
    write_keys('a');
    ::_exit(0);
  }
  write_keys('b');
  int status = 0;
  ::waitpid(child, &status, 0);
  for (char prefix : {'a', 'b'})
    for (int i = 0; i < kKeys; ++i)
      EXPECT_EQ(
          GetPrivateProfileString("S", std::string(1, prefix) + std::to_string(i), "-", 8, Path()),
          "v")
          << prefix << i;
}

TEST_F(ProfileTest, OnlyARegularFileIsReadOrReplaced) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
  };
  // Opening a FIFO to read can block without a writer, and /dev/zero never ends, so the kind of
  // file has to be known before its content is read.
  const Case cases[] = {
      {"a FIFO", [](const std::string& path) { ::mkfifo(path.c_str(), 0600); }},
      {"a link to a device",
       [](const std::string& path) { fs::create_symlink("/dev/zero", path); }},
      {"a directory", [](const std::string& path) { fs::create_directory(path); }},
  };
  for (const Case& c : cases) {
    fs::remove_all(Path());
    c.make(Path());
    EXPECT_EQ(GetPrivateProfileString("S", "K", "default", 80, Path()), "default") << c.name;
    std::string reason;
    EXPECT_FALSE(WritePrivateProfileString("S", "K", "v", Path(), &reason)) << c.name;
    EXPECT_EQ(reason, "it is not a regular file") << c.name;
    // symlink_status looks at the link itself, so a link replaced by a plain file would be
    // noticed.
    EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(Path()))) << c.name;
  }
}

TEST_F(ProfileTest, NeverReplacesAFileItCannotRead) {
  dir_.Write("TOZUK.INI", "[S]\nShipTo=everything the customer typed\n");
  // Without read permission the existing keys cannot be carried over, so a write would lose them.
  std::filesystem::permissions(Path(), std::filesystem::perms::owner_write);
  // Root ignores permission bits, so the write has to be tried as an ordinary user.
  testing_support::AsUnprivilegedUser(
      dir_.path(), [&] { EXPECT_FALSE(WritePrivateProfileString("S", "K", "v", Path())); });
  std::filesystem::permissions(Path(), std::filesystem::perms::owner_all);
  EXPECT_EQ(dir_.Read("TOZUK.INI"), "[S]\nShipTo=everything the customer typed\n");
}

TEST_F(ProfileTest, AProfileThatIsALinkStaysALink) {
  std::filesystem::create_directories(dir_.File("dotfiles"));
  dir_.Write("dotfiles/tozuk.ini", "[S]\nA=1\n");
  std::filesystem::create_symlink(dir_.File("dotfiles/tozuk.ini"), Path());
  EXPECT_TRUE(WritePrivateProfileString("S", "B", "2", Path()));
  EXPECT_TRUE(std::filesystem::is_symlink(Path()));
  // The write lands in the link's target, where the earlier key stays and the new one follows it.
  EXPECT_EQ(dir_.Read("dotfiles/tozuk.ini"), "[S]\nA=1\nB=2\n");
}

TEST_F(ProfileTest, AWriteIntoAMissingDirectoryFails) {
  EXPECT_FALSE(WritePrivateProfileString("S", "K", "v", dir_.File("none/TOZUK.INI")));
}

}  // namespace
}  // namespace platform
