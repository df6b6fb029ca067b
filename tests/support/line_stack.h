// What a serial line stands on in a test: the abort and progress state it
// shares with the engine, and the session log it records to (with the texts
// and the user interface that the status window needs).
#pragma once

#include "kermit/transfer_state.h"
#include "platform/string_table.h"
#include "resources/string_table.h"
#include "session/session_log.h"
#include "base/date_time_format.h"
#include "base/messages.h"
#include "tests/support/scripted_windowing.h"

namespace testing_support {

class LineStack {
 protected:
  kermit::AbortState abort_;
  kermit::ProgressState progress_;
  platform::StringTable strings_{resources::StringTableEntries()};
  ScriptedWindowing ui_;
  shell::Messenger messenger_{strings_, ui_};
  shell::IntlSettings intl_;
  session::SessionLog log_{strings_, intl_};
};

}  // namespace testing_support
