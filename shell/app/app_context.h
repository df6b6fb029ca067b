// The one application context: the services and the records of a running
// ToZUK, passed to the code that needs them.
#pragma once

#include <functional>
#include <vector>

#include "base/dialog_helpers.h"
#include "base/messages.h"
#include "base/settings.h"
#include "comms/comm_dialogs.h"
#include "comms/comm_settings.h"
#include "comms/destinations.h"
#include "dispatch/deliveries.h"
#include "dispatch/pipeline.h"
#include "filelist/directory_dialogs.h"
#include "filelist/file_list.h"
#include "order/customer_record.h"
#include "order/order_context.h"
#include "platform/clock.h"
#include "platform/comm_driver.h"
#include "platform/file_associations.h"
#include "platform/string_table.h"
#include "platform/windowing.h"
#include "preview/preview_window.h"
#include "resources/string_table.h"
#include "shell/app/desktop_front.h"
#include "shell/app/program_records.h"

namespace shell {

// The services a running ToZUK is built on.
struct AppServices {
  const platform::StringTable& strings;
  platform::Windowing& ui;
  platform::Clock& clock;
  platform::CommDriver& comm_driver;
};

// The desktop program: the records, and the windows over them. Its members
// refer to each other, so it is never copied.
struct AppContext : ProgramRecords {
  explicit AppContext(const AppServices& services)
      : ProgramRecords(services.strings),
        ui(services.ui),
        clock(services.clock),
        comm_driver(services.comm_driver),
        messenger(strings, ui),
        desktop{ui} {
    dispatch::PlugInDeliveries(dispatch, comm_driver, clock);
    settings.write_report.tell = [this](const std::string& path, const std::string& reason) {
      messenger.ShowWarning(desktop.main_window, resources::kTextSettingsNotSaved, path, reason);
    };
  }

  platform::Windowing& ui;
  platform::Clock& clock;
  platform::CommDriver& comm_driver;
  Messenger messenger;
  Desktop desktop;
  // What an order reports and asks, in the desktop's windows.
  DesktopFront front{desktop, messenger};
  // Where the desktop's menu and file types live (the menu's Add to the
  // desktop's menu writes there).
  platform::DesktopPlaces desktop_places;
  filelist::FileList files{messenger, desktop, settings, comm.LineSpeed};
  filelist::FileListContext file_context{messenger, desktop, settings, files};
  order::OrderContext order_context{messenger, desktop, settings, customer, files};
  comms::CommsContext comms_context{messenger, desktop,      settings,
                                    comm,      destinations, [this] { RecomputeMinutes(); }};
  dispatch::DispatchContext dispatch{strings, settings, comm, destinations, front, front};

  // The file list's minutes follow the line speed; the selection stays.
  void RecomputeMinutes() {
    files.SaveSelection(false);
    files.RefreshFileList(false, true);
    files.RestoreSelection();
  }

  // View → Preview: the first page of the selected file.
  // Ghostscript as the Send's preflight found it (one search of PATH).
  preview::PreviewRenderer preview_renderer{dispatch.ghostscript, 72, {}};
  preview::PreviewWindow preview_window{desktop, preview_renderer};

  // The main dialog inside the main window (desktop.main_window); 0 while
  // there is none. Both are looked up by handle, so that no destroy path
  // leaves a pointer behind.
  platform::WindowHandle main_dialog = 0;
  // The file named on the command line, selected when the list opens.
  std::string file_at_start;
  // The main dialog's designed size: the least the window's client may be.
  platform::Size main_dialog_size;
  platform::Window* MainWindow() {
    return desktop.main_window == 0 ? nullptr : ui.FindWindow(desktop.main_window);
  }
  platform::Window* MainDialog() { return main_dialog == 0 ? nullptr : ui.FindWindow(main_dialog); }

  // The work of the context's own that runs between events; last, so that
  // it ends before anything it works on.
  std::vector<platform::BackgroundTask> background_tasks;
};

}  // namespace shell
