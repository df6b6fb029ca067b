// The one application context: the services and the records of a running
// ToZUK, passed to the code that needs them.
#pragma once

#include "comms/comm_settings.h"
#include "platform/string_table.h"
#include "platform/user_interface.h"
#include "shell/core/messages.h"
#include "shell/core/settings.h"

namespace shell {

struct AppContext {
  AppContext(const platform::StringTable& string_table, platform::UserInterface& user_interface)
      : strings(string_table), ui(user_interface), messenger(strings, ui) {}

  const platform::StringTable& strings;
  platform::UserInterface& ui;
  Messenger messenger;
  Settings settings;
  comms::CommSettings comm;
};

}  // namespace shell
