// The Transmission Summary window: a modem call's summary (with the
// diagnostic record when wanted) at the end of a delivery, with a copy to
// the clipboard.
#pragma once

#include <string>

#include "base/dialog_helpers.h"
#include "base/messages.h"
#include "platform/window.h"

namespace shell {

void ShowTransmissionSummary(Desktop& desktop, Messenger& messenger,
                             const std::string& destination_name, const std::string& summary);
intptr_t DPROCXMITSUMM(Desktop& desktop, Messenger& messenger, const std::string& summary,
                       const std::string& destination_name, platform::Window& dialog,
                       const platform::Message& message);

}  // namespace shell
