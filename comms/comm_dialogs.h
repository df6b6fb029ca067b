// The communications setup: the standard and special settings and the
// destination list with its three entry dialogs.
#pragma once

#include <functional>
#include <string>

#include "comms/comms_context.h"
#include "comms/line_texts.h"
#include "platform/window.h"
#include "base/dialog_helpers.h"
#include "base/messages.h"
#include "base/settings.h"

namespace comms {

// What the communications dialog works on while it is open.
struct CommDialogState {
  std::string standard_text;  // working copies
  std::string special_text;
  std::string opened_prefixes;
  int opened_current = 0;
  bool prefixing_touched = false;  // the box was clicked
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

}  // namespace comms
