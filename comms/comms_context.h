// What the communications setup works on: the running program's settings,
// line settings and destination directory.
#pragma once

#include <functional>
#include <string>

#include "comms/comm_settings.h"
#include "comms/destinations.h"
#include "base/dialog_helpers.h"
#include "base/messages.h"
#include "base/settings.h"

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

}  // namespace comms
