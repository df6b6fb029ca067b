// The About box: a picture and four lines of text that fill its window.
#pragma once

#include "platform/window.h"
#include "base/dialog_helpers.h"
#include "base/settings.h"

namespace shell {

intptr_t DPROCABOUT(Desktop& desktop, platform::Window& dialog, const platform::Message& message);

// The painting of the About box window class, for a client area of any size.
void WPROCABOUT(const platform::StringTable& strings, platform::Painter& painter,
                platform::Size client);

}  // namespace shell
