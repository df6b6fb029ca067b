// The one application context: the services and the records of a running
// ToZUK, passed to the code that needs them.
#pragma once

#include "comms/comm_settings.h"
#include "filelist/directory_dialogs.h"
#include "filelist/file_list.h"
#include "order/customer_record.h"
#include "order/order_context.h"
#include "platform/string_table.h"
#include "platform/windowing.h"
#include "shell/core/dialog_helpers.h"
#include "shell/core/messages.h"
#include "shell/core/settings.h"

namespace shell {

struct AppContext {
  AppContext(const platform::StringTable& string_table, platform::Windowing& windowing)
      : strings(string_table), ui(windowing), messenger(strings, ui), desktop{ui} {}

  const platform::StringTable& strings;
  platform::Windowing& ui;
  Messenger messenger;
  Desktop desktop;
  Settings settings;
  comms::CommSettings comm;
  filelist::FileList files{messenger, desktop, settings, comm};
  filelist::FileListContext file_context{messenger, desktop, settings, files};
  order::CustomerData customer;
  order::OrderContext order_context{messenger, desktop, settings, customer, files};

  platform::Window* main_window = nullptr;
  platform::Window* main_dialog = nullptr;
};

}  // namespace shell
