/*
 * Checks the path helpers, first those that work on the text alone and then those that look at the
 * disk. The lexical cases use a working directory that need not exist. The others build their own
 * files under a TempDirectory and go through them in order, since each step relies on what the
 * previous one left there.
 */
#include "base/paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_directory.h"

namespace shell {
namespace {

TEST(CanonicalizePathTest, NormalisesLexically) {
  struct Case {
    const char* path;
    const char* expected;
  };
  // A relative path is put behind the working directory before the dots are resolved. A final "."
  // or ".." leaves a directory with its separator, so "/a/b/.." gives "/a/", while climbing above
  // the root gives an empty string. Backslashes and drive letters are ordinary characters of a
  // name.
  for (const Case& c :
       {Case{"work/../slides", "/home/u/slides"}, Case{"", "/home/u/"}, Case{".", "/home/u/"},
        Case{"./", "/home/u/"}, Case{"slides/", "/home/u/slides/"}, Case{"/a/./b/", "/a/b/"},
        Case{"/a//b", "/a/b"}, Case{"/a/b/..", "/a/"}, Case{"/a/b/.", "/a/b/"}, Case{"/a/..", "/"},
        Case{"/", "/"}, Case{"/..", ""}, Case{"/a/../..", ""}, Case{"../../..", ""},
        Case{"Mixed Case/Präsentation", "/home/u/Mixed Case/Präsentation"},
        Case{"C:\\DOCS", "/home/u/C:\\DOCS"}}) {
    std::string path = c.path;
    CanonicalizePath(path, "/home/u/");
    EXPECT_EQ(path, c.expected) << c.path;
  }
  std::string relative = "x";
  CanonicalizePath(relative, "");  // no working directory: from the root
  EXPECT_EQ(relative, "/x");
}

TEST(PathHelpersTest, SeparatorsAndNameParts) {
  struct Case {
    const char* path;
    const char* with_separator;
    const char* name;
  };
  for (const Case& c : {Case{"", "/", ""}, Case{"/tmp", "/tmp/", "tmp"}, Case{"/tmp/", "/tmp/", ""},
                        Case{"a.cps", "a.cps/", "a.cps"},
                        Case{"/s/my slides.cps", "/s/my slides.cps/", "my slides.cps"}}) {
    std::string path = c.path;
    // The separator appended is "/", whatever the name says, and an empty path becomes the root.
    EnsureTrailingBackslash(path);
    EXPECT_EQ(path, c.with_separator);
    EXPECT_EQ(FileNamePart(c.path), c.name);
  }
}

TEST(PathHelpersTest, FilesInDirectories) {
  testing_support::TempDirectory dir;
  std::string directory = dir.path();
  // Drops the trailing separator, so that the directory is tried in both spellings.
  directory.pop_back();
  EXPECT_TRUE(IsWritableDirectory(directory));
  EXPECT_TRUE(IsWritableDirectory(dir.path()));
  // The probe for writing leaves nothing behind.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  // A customer's file of any name is never touched by the probe.
  dir.Write("TPSTEMP.TMP", "customer data");
  EXPECT_TRUE(IsWritableDirectory(directory));
  EXPECT_EQ(dir.Read("TPSTEMP.TMP"), "customer data");

  EXPECT_FALSE(IsWritableDirectory(dir.File("missing")));

  EXPECT_TRUE(FileExistsIn(dir.path(), "TPSTEMP.TMP"));
  EXPECT_FALSE(FileExistsIn(dir.path(), "OTHER.TMP"));
  EXPECT_TRUE(DeleteFileIn(dir.path(), "TPSTEMP.TMP"));
  // The file is already gone, so a second deletion reports failure.
  EXPECT_FALSE(DeleteFileIn(dir.path(), "TPSTEMP.TMP"));
}

// Beside the program in a build tree, in ../lib/tozuk of an installation;
// beside it when neither holds the helper, so that the failure names it.
TEST(PathHelpersTest, HelperProgramsOfABuildTreeAndOfAnInstallation) {
  testing_support::TempDirectory root;
  std::filesystem::create_directories(root.File("usr/bin"));
  std::filesystem::create_directories(root.File("usr/lib/tozuk"));
  std::string bin = root.File("usr/bin/");
  // Neither place holds the helper yet, so the path beside the program is returned although
  // nothing exists there.
  EXPECT_EQ(HelperProgramPath(bin, "tozukzip"), bin + "tozukzip");
  root.Write("usr/lib/tozuk/tozukzip", "");
  EXPECT_EQ(HelperProgramPath(bin, "tozukzip"), root.File("usr/lib/tozuk/tozukzip"));
  // Now both places hold it, and the one beside the program wins.
  root.Write("usr/bin/tozukzip", "");
  EXPECT_EQ(HelperProgramPath(bin, "tozukzip"), bin + "tozukzip");
}

}  // namespace
}  // namespace shell
