// The communications setup: the standard and special settings and the
// destination list with its three entry dialogs.
#pragma once

#include <functional>
#include <string>

#include "comms/comm_settings.h"
#include "comms/destinations.h"
#include "platform/window.h"
#include "shell/core/dialog_helpers.h"
#include "shell/core/messages.h"
#include "shell/core/settings.h"

namespace comms {

struct CommsContext {
  shell::Messenger& messenger;
  shell::Desktop& desktop;
  shell::Settings& settings;
  CommSettings& comm;
  Destinations& destinations;
  // The file list's minutes follow a new speed or module version.
  std::function<void()> recompute_minutes;

  shell::Profile profile() const { return settings.profile(messenger.strings()); }
  const std::string& section() const;
};

// What the communications dialog works on while it is open.
struct CommDialogState {
  std::string standard_text;  // working copies
  std::string special_text;
  std::string opened_prefixes;
  int opened_current = 0;
};

// 1 when confirmed, 0 when cancelled (menu command 105).
int ShowCommDialog(CommsContext& context);

intptr_t DPROCCOMM(CommsContext& context, CommDialogState& state, platform::Window& dialog,
                   const platform::Message& message);
// Edits special_text, the working copy of the special settings.
intptr_t DPROCSETSPECIAL(CommsContext& context, std::string& special_text, platform::Window& dialog,
                         const platform::Message& message);
intptr_t DPROCADDENTRY(CommsContext& context, platform::Window& dialog,
                       const platform::Message& message);
intptr_t DPROCCHGUSERENTRY(CommsContext& context, int entry, platform::Window& dialog,
                           const platform::Message& message);
intptr_t DPROCCHGENTRY(CommsContext& context, int preset, platform::Window& dialog,
                       const platform::Message& message);

void FillDestinationList(CommsContext& context, platform::Window& dialog);

// The speed of the table nearest to speed, the lower one on a tie.
uint16_t NearestTableSpeed(unsigned speed);

}  // namespace comms
