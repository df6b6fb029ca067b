// The file manager's associations of file types with a program, kept where
// the freedesktop.org standards put them: a desktop entry, MIME type
// definitions and the default applications.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Where the user's and the system's desktop files are.
struct DesktopPlaces {
  std::string data_home;                 // $XDG_DATA_HOME, ~/.local/share
  std::vector<std::string> data_dirs;    // $XDG_DATA_DIRS
  std::string config_home;               // $XDG_CONFIG_HOME, ~/.config
  std::vector<std::string> config_dirs;  // $XDG_CONFIG_DIRS
  static DesktopPlaces FromSystem();
};

struct FileType {
  std::string mime_type;  // "application/x-zukora-presentation"
  std::string glob;       // "*.cps"
  std::string comment;    // the type's name in the file manager
  std::string parent;     // the type it is a kind of, or empty
  // Another program's type (PDF, presentations): listed in the entry, so
  // that the file manager's Open With offers the program, but never defined
  // here and never made the default.
  bool offered_only = false;
};

struct ProgramEntry {
  std::string id;  // the desktop entry's name without .desktop
  std::string name;
  std::string comment;
  std::string program_path;  // started with the opened file's path
  std::string icon;
  // The icon itself, scalable and 32 x 32, installed as icon when no theme
  // has it.
  std::string icon_svg;
  std::string icon_small_svg;
};

// Offers program for the types: writes what is missing of the desktop entry
// (none beside an installed one), each type's definition and its default
// application (only for a type that has no default anywhere and that no
// installed application opens, and never beside an installed entry). Nothing
// that exists is changed, except a user entry this program wrote for a
// program that is gone. The MIME and desktop databases are brought up to
// date when something was written there.
void AssociateFileTypes(const DesktopPlaces& places, const ProgramEntry& program,
                        const std::vector<FileType>& types);

// The texts of the desktop entry and of the MIME package for the types, as
// the association writes them and the package installs them.
std::string DesktopEntryText(const ProgramEntry& program, const std::vector<FileType>& types);
std::string MimePackageText(const std::vector<FileType>& types);

}  // namespace platform
