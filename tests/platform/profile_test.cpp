#include "platform/profile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_directory.h"

namespace platform {
namespace {

using testing_support::TempDirectory;

class ProfileTest : public ::testing::Test {
 protected:
  std::string Path() const { return dir_.File("TOZUK.INI"); }
  TempDirectory dir_;
};

TEST_F(ProfileTest, ReadsTextCutToTheBufferWithItsDefault) {
  dir_.Write("TOZUK.INI", "[S]\nKey=abcdef\n");
  EXPECT_EQ(GetPrivateProfileString("S", "Key", "dflt", 80, Path()), "abcdef");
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

  fs::permissions(Path(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(WritePrivateProfileString("S", "K", "w", Path()));
  EXPECT_EQ(dir_.Read("TOZUK.INI"), "[S]\nK=w\n");
  EXPECT_EQ(fs::status(Path()).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // Nothing of the temporary file stays behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 1);
}

TEST_F(ProfileTest, NeverReplacesAFileItCannotRead) {
  dir_.Write("TOZUK.INI", "[S]\nShipTo=everything the customer typed\n");
  std::filesystem::permissions(Path(), std::filesystem::perms::owner_write);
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
  EXPECT_EQ(dir_.Read("dotfiles/tozuk.ini"), "[S]\nA=1\nB=2\n");
}

TEST_F(ProfileTest, AWriteIntoAMissingDirectoryFails) {
  EXPECT_FALSE(WritePrivateProfileString("S", "K", "v", dir_.File("none/TOZUK.INI")));
}

}  // namespace
}  // namespace platform
