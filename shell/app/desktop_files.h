// How ToZUK shows itself to the desktop: its entry, its own file type and
// its icon, for the package and for a user who asks for them.
#pragma once

#include <string>
#include <vector>

#include "platform/file_associations.h"

namespace shell {

platform::ProgramEntry DesktopProgram(const std::string& program_path);
// The program's own type, and the documents it converts, offered in Open
// With only: other viewers' types stay theirs to open by default.
std::vector<platform::FileType> PresentationFileTypes();
// The entry, the type and the icon in the user's places (for a program
// started from a build tree or an unpacked copy), where none is installed.
void InstallDesktopFiles(const std::string& program_path, const platform::DesktopPlaces& places);

}  // namespace shell
