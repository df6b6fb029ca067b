#include "platform/file_associations.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/profile.h"
#include "tests/support/temp_directory.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class FileAssociationsTest : public ::testing::Test {
 protected:
  FileAssociationsTest() {
    places_.data_home = root_.File("home/data/");
    // The home paths end in a slash because file names are appended to them directly, as Default
    // does with mimeapps.list.
    places_.config_home = root_.File("home/config/");
    places_.data_dirs = {root_.File("usr/share/")};
    places_.config_dirs = {root_.File("etc/xdg/")};
  }
  void Associate() { AssociateFileTypes(places_, program_, types_); }
  // Looks in the user's own list only. An empty result therefore means that no default was written
  // for the user, even where the system has one.
  std::string Default(const std::string& type) const {
    return GetPrivateProfileString("Default Applications", type, "", 256,
                                   places_.config_home + "mimeapps.list");
  }
  std::string UserFile(const std::string& relative) const {
    return root_.Read("home/data/" + relative);
  }

  testing_support::TempDirectory root_;
  DesktopPlaces places_;
  // The blank in the program's path is deliberate: it makes the quotes in the Exec line necessary.
  ProgramEntry program_{"tozuk", "ToZUK", "Send slides", "/opt/my apps/tozuk", "tozuk", "<svg/>"};
  std::vector<FileType> types_ = {
      {"application/x-zukora-presentation", "*.cps", "PostScript presentation file",
       "application/postscript"},
      {"image/x-eps", "*.eps", "Encapsulated PostScript", "application/postscript"}};
};

// A type only offered (a PDF viewer's) is in the entry's list for Open
// With, and is neither defined nor made the default, even where nothing
// else opens it.
TEST_F(FileAssociationsTest, AnOfferedTypeIsListedButNeverDefinedNorMadeTheDefault) {
  types_.push_back({"application/pdf", "*.pdf", "", "", true});
  Associate();
  EXPECT_NE(UserFile("applications/tozuk.desktop").find(";application/pdf;\n"), std::string::npos);
  EXPECT_EQ(UserFile("mime/packages/tozuk.xml").find("application/pdf"), std::string::npos);
  EXPECT_EQ(Default("application/pdf"), "");
  EXPECT_EQ(Default("application/x-zukora-presentation"), "tozuk.desktop");
}

TEST_F(FileAssociationsTest, AFreshUserGetsTheEntryTheTypesAndTheDefaults) {
  Associate();
  std::string entry = UserFile("applications/tozuk.desktop");
  // Without the quotes the path would be split at its blank. %f is the desktop entry code that is
  // replaced by the file to open.
  EXPECT_NE(entry.find("Exec=\"/opt/my apps/tozuk\" %f\n"), std::string::npos) << entry;
  // One entry names both types, in the order of types_, each followed by a semicolon.
  EXPECT_NE(entry.find("MimeType=application/x-zukora-presentation;image/x-eps;\n"),
            std::string::npos);
  std::string package = UserFile("mime/packages/tozuk.xml");
  EXPECT_NE(package.find("<glob pattern=\"*.cps\"/>"), std::string::npos) << package;
  EXPECT_NE(package.find("<comment>Encapsulated PostScript</comment>"), std::string::npos);
  EXPECT_EQ(UserFile("icons/hicolor/scalable/apps/tozuk.svg"), "<svg/>");
  EXPECT_EQ(Default("application/x-zukora-presentation"), "tozuk.desktop");
  EXPECT_EQ(Default("image/x-eps"), "tozuk.desktop");

  // A second start finds everything there and writes nothing.
  std::string list = root_.Read("home/config/mimeapps.list");
  Associate();
  EXPECT_EQ(UserFile("applications/tozuk.desktop"), entry);
  EXPECT_EQ(root_.Read("home/config/mimeapps.list"), list);
}

TEST_F(FileAssociationsTest, WhatTheUserOrTheSystemHasIsLeftAsItIs) {
  fs::create_directories(root_.File("home/data/applications"));
  root_.Write("home/data/applications/tozuk.desktop", "[Desktop Entry]\nExec=mine\n");
  fs::create_directories(root_.File("home/config"));
  // The user's choice for one type is set here; the default for the other comes from the system's
  // list below. Neither may be replaced.
  root_.Write("home/config/mimeapps.list",
              "[Default Applications]\nimage/x-eps=org.gnome.Evince.desktop\n");
  // The system knows .eps already and has a default for presentations.
  fs::create_directories(root_.File("usr/share/mime/image"));
  root_.Write("usr/share/mime/image/x-eps.xml", "<mime-type/>");
  fs::create_directories(root_.File("usr/share/applications"));
  root_.Write("usr/share/applications/defaults.list",
              "[Default Applications]\napplication/x-zukora-presentation=other.desktop\n");
  Associate();
  EXPECT_EQ(UserFile("applications/tozuk.desktop"), "[Desktop Entry]\nExec=mine\n");
  EXPECT_EQ(Default("image/x-eps"), "org.gnome.Evince.desktop");
  // The system's default is not copied into the user's list, where it would override later changes
  // to the system's own.
  EXPECT_EQ(Default("application/x-zukora-presentation"), "");
  std::string package = UserFile("mime/packages/tozuk.xml");
  // The package is still written for the type the system does not know, and it leaves out just the
  // known one.
  EXPECT_NE(package.find("*.cps"), std::string::npos);
  EXPECT_EQ(package.find("*.eps"), std::string::npos) << "the system's definition stays";
}

// The package's entry: no user entry would hide it, and the installation,
// not a start, decides the defaults.
TEST_F(FileAssociationsTest, AnInstalledEntryServesForTheUsersOwn) {
  fs::create_directories(root_.File("usr/share/applications"));
  root_.Write("usr/share/applications/tozuk.desktop", "[Desktop Entry]\nExec=/usr/bin/tozuk %f\n");
  Associate();
  EXPECT_FALSE(fs::exists(root_.File("home/data/applications/tozuk.desktop")));
  // No list here names a default for either type; the installed entry alone is enough to keep them
  // from being written.
  EXPECT_EQ(Default("image/x-eps"), "");
  EXPECT_EQ(Default("application/x-zukora-presentation"), "");
}

// Another viewer installed for .eps stays its default; no lock file is left.
TEST_F(FileAssociationsTest, ATypeAnInstalledViewerOpensGetsNoDefault) {
  fs::create_directories(root_.File("usr/share/applications"));
  // The cache names the viewers installed for a type. This program is among them too, so it is the
  // presence of another viewer that withholds the default.
  root_.Write("usr/share/applications/mimeinfo.cache",
              "[MIME Cache]\nimage/x-eps=org.gnome.Evince.desktop;tozuk.desktop;\n");
  Associate();
  EXPECT_EQ(Default("image/x-eps"), "");
  // The decision is made type by type: no other viewer is listed for presentations, so they do get
  // the default. This also means the list was written in this run, which gives the lock file check
  // below its point.
  EXPECT_EQ(Default("application/x-zukora-presentation"), "tozuk.desktop");
  EXPECT_FALSE(fs::exists(root_.File("home/config/.mimeapps.list.lock")));
}

// An entry a start from a build tree wrote, whose program is gone, is ours
// to bring up to date; the user's own entry never is.
TEST_F(FileAssociationsTest, AnEntryOfOursForAProgramThatIsGoneIsUpdated) {
  fs::create_directories(root_.File("home/data/applications"));
  // The X-ToZUK-Written line marks the entry as the program's own, and its Exec names a file that
  // does not exist. The entry with "Exec=mine" in the earlier test has no such mark and is kept.
  root_.Write("home/data/applications/tozuk.desktop",
              "[Desktop Entry]\nExec=/gone/build/tozuk %f\nX-ToZUK-Written=true\n");
  Associate();
  EXPECT_NE(UserFile("applications/tozuk.desktop").find("Exec=\"/opt/my apps/tozuk\" %f"),
            std::string::npos)
      << UserFile("applications/tozuk.desktop");
}

}  // namespace
}  // namespace platform
