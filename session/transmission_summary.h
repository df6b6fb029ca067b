// The Transmission Summary window: the session log's summary (with the
// diagnostic record when wanted) at the end of a modem delivery, with a copy
// to the clipboard.
#pragma once

#include <string>

#include "platform/window.h"
#include "session/session_log.h"
#include "base/dialog_helpers.h"
#include "base/messages.h"

namespace session {

// Shows the summary and ends the log.
void ShowTransmissionSummary(shell::Desktop& desktop, shell::Messenger& messenger, SessionLog& log,
                             const std::string& destination_name);
intptr_t DPROCXMITSUMM(shell::Desktop& desktop, shell::Messenger& messenger, const SessionLog& log,
                       const std::string& destination_name, platform::Window& dialog,
                       const platform::Message& message);

}  // namespace session
