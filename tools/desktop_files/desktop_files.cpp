// desktop_files DIRECTORY: writes the files the package installs for the
// desktop (tozuk.desktop, tozuk.xml, tozuk.svg), from the same descriptions
// that a start writes for a user.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/file_associations.h"
#include "shell/app/desktop_files.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: desktop_files DIRECTORY\n");
    return 2;
  }
  const std::string directory = std::string(argv[1]) + "/";
  // Installed on PATH, the program is started by its name.
  platform::ProgramEntry program = shell::DesktopProgram("tozuk");
  std::vector<platform::FileType> ours;
  for (const platform::FileType& type : shell::PresentationFileTypes())
    if (!type.common) ours.push_back(type);
  std::ofstream(directory + "tozuk.desktop")
      << platform::DesktopEntryText(program, shell::PresentationFileTypes());
  std::ofstream(directory + "tozuk.xml") << platform::MimePackageText(ours);
  std::ofstream(directory + "tozuk.svg") << program.icon_svg;
  return 0;
}
