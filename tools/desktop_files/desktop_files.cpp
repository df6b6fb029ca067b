// desktop_files DIRECTORY: writes the files the package installs for the
// desktop (tozuk.desktop, tozuk.xml, tozuk.svg and tozuk-32x32.svg), from the
// same descriptions
// that a start writes for a user.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/file_associations.h"
#include "shell/app/desktop_files.h"

int main(int argc, char** argv) {
  constexpr const char* kUsage =
      "usage: desktop_files DIRECTORY\n"
      "Writes tozuk.desktop, tozuk.xml, tozuk.svg and tozuk-32x32.svg, as the package\n"
      "installs them, into DIRECTORY.\n";
  std::string first = argc > 1 ? argv[1] : "";
  if (argc == 2 && (first == "--help" || first == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc != 2 || first.empty() || first[0] == '-') {
    std::fprintf(stderr, "desktop_files: %s", kUsage);
    return 2;
  }
  const std::string directory = std::string(argv[1]) + "/";
  // Installed on PATH, the program is started by its name.
  platform::ProgramEntry program = shell::DesktopProgram("tozuk");
  const std::vector<platform::FileType> types = shell::PresentationFileTypes();
  std::vector<platform::FileType> ours;
  for (const platform::FileType& type : types)
    if (!type.offered_only) ours.push_back(type);
  std::ofstream(directory + "tozuk.desktop") << platform::DesktopEntryText(program, types);
  std::ofstream(directory + "tozuk.xml") << platform::MimePackageText(ours);
  std::ofstream(directory + "tozuk.svg") << program.icon_svg;
  std::ofstream(directory + "tozuk-32x32.svg") << program.icon_small_svg;
  return 0;
}
