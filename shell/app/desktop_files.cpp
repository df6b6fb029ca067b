/*
 * Describes the program and the document types it opens, and hands both to the platform layer to
 * register in the places the caller gives.
 */
#include "shell/app/desktop_files.h"

#include "resources/icon.h"

namespace shell {

platform::ProgramEntry DesktopProgram(const std::string& program_path) {
  // The members are filled by position, so two texts swapped here would still compile.
  return {"tozuk",
          "ToZUK",
          "Send presentations to the Zukora slide-imaging service",
          program_path,
          "tozuk",
          resources::AppIconSvg(),
          resources::AppIconSmallSvg()};
}

// The first entry is the program's own type and leaves the last member at its default; true in the
// others keeps them to Open With.
std::vector<platform::FileType> PresentationFileTypes() {
  // The documents it converts, for Open With alone.
  return {{"application/x-zukora-presentation", "*.cps", "PostScript presentation file",
           "application/postscript"},
          {"application/pdf", "*.pdf", "", "", true},
          {"application/vnd.oasis.opendocument.presentation", "*.odp", "", "", true},
          {"application/vnd.openxmlformats-officedocument.presentationml.presentation", "*.pptx",
           "", "", true},
          {"application/vnd.ms-powerpoint", "*.ppt", "", "", true},
          {"application/x-iwork-keynote-sffkey", "*.key", "", "", true}};
}

void InstallDesktopFiles(const std::string& program_path, const platform::DesktopPlaces& places) {
  platform::AssociateFileTypes(places, DesktopProgram(program_path), PresentationFileTypes());
}

}  // namespace shell
