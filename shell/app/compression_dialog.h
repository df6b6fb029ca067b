// The Compression dialog (menu command 103): the compression switch and the
// archiver's path.
#pragma once

#include "base/dialog_helpers.h"
#include "base/settings.h"
#include "platform/window.h"

namespace shell {

intptr_t DPROCCOMPRESSION(Desktop& desktop, Settings& settings, platform::Window& dialog,
                          const platform::Message& message);
void ShowCompressionDialog(Desktop& desktop, Settings& settings);

}  // namespace shell
