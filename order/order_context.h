// What the order dialogs work on.
#pragma once

#include <functional>

#include "filelist/file_list.h"
#include "order/customer_record.h"
#include "platform/clock.h"
#include "base/dialog_helpers.h"
#include "base/messages.h"
#include "base/settings.h"

namespace order {

struct OrderContext {
  shell::Messenger& messenger;
  shell::Desktop& desktop;
  shell::Settings& settings;
  CustomerData& data;
  filelist::FileList& files;
  // Today's date for the expiration test; tests set their own.
  std::function<platform::LocalDateTime()> now = platform::NowLocal;

  shell::Profile profile() const { return settings.profile(messenger.strings()); }
  const std::string& section() const;
};

// The value of an edit read as an unsigned number; nullopt when the edit
// holds no number (empty, or anything but digits).
std::optional<unsigned> ReadUnsigned(const platform::Window& dialog, int id);

// Every edit of the billing and mix dialogs collapses its selection when it
// loses the focus.
void EDITTABSCPROC(platform::Window& dialog, int id);

}  // namespace order
