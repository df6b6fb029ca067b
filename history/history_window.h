// File → Order History: the orders of the history, newest first, with the
// selected one's details, and Send Again, which marks its files with their
// mixes in the main window.
#pragma once

#include "filelist/file_list.h"
#include "history/order_recorder.h"
#include "order/customer_record.h"
#include "platform/window.h"
#include "base/dialog_helpers.h"
#include "base/messages.h"
#include "base/settings.h"

namespace history {

struct HistoryWindowContext {
  shell::Messenger& messenger;
  shell::Desktop& desktop;
  shell::Settings& settings;
  filelist::FileList& files;
  order::CustomerData& customer;
  OrderRecorder* recorder;  // none when the program keeps no history
};

// Runs DLG_HISTORY; true when Send Again marked files (the caller updates
// the main window's commands).
bool ShowOrderHistory(HistoryWindowContext& context);

// Marks the order's files that are as they were sent with their mixes, in
// their directory, and takes over its instructions. Files that changed or
// are missing are named first, and the others marked only when the user
// agrees. True when files were marked.
bool MarkOrderAgain(HistoryWindowContext& context, const OrderRecord& order,
                    platform::WindowHandle owner);

}  // namespace history
