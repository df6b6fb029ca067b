// A build without the desktop (TOZUK_DESKTOP off): the commands alone.
#include "platform/console.h"
#include "shell/app/desktop_program.h"

namespace shell {

int RunDesktopProgram(const std::vector<std::string>&, char*, platform::Clock&,
                      platform::CommDriver&) {
  platform::WriteStandardError(
      "tozuk: this build has no desktop; tozuk send, tozuk config and tozuk history work "
      "without it\n");
  return 1;
}

}  // namespace shell
