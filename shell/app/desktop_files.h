// How ToZUK shows itself to the desktop: its entry, the file types it opens
// and its icon, for the associations a start writes and for the package.
#pragma once

#include <string>
#include <vector>

#include "platform/file_associations.h"

namespace shell {

platform::ProgramEntry DesktopProgram(const std::string& program_path);
std::vector<platform::FileType> PresentationFileTypes();

}  // namespace shell
