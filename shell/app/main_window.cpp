/*
 * Runs the main window and the dialog inside it that holds the file list and the Mix, Order,
 * Billing and Send buttons. CreateMainWindow makes both and routes their messages to WPROCMAIN
 * (menu, size, focus, drops, closing) and DPROCMAIN (list and buttons), which share all state
 * through AppContext. What the user does ends in the order dialogs or in SendMarkedFiles, and then
 * UpdateCommandStates and FollowSelection bring buttons, preview and status line back in step with
 * the list. SaveDesktopState writes the window's place and the preview's state on closing;
 * RestoreWindowPlace and RestorePreview read them back and need the windows to exist.
 */
#include "shell/app/main_window.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "base/paths.h"
#include "base/print_directory.h"
#include "history/history_window.h"
#include "order/billing_dialog.h"
#include "order/config_dialog.h"
#include "order/instruction_dialogs.h"
#include "platform/file_system.h"
#include "platform/path_parts.h"
#include "resources/dialogs.h"
#include "resources/icon.h"
#include "resources/string_table.h"
#include "shell/app/about_box.h"
#include "shell/app/compression_dialog.h"
#include "shell/app/desktop_files.h"

namespace shell {
namespace {

using platform::Message;
using platform::MessageKind;
using platform::Window;
using namespace resources;

// Goes into the high 16 bits of the answer to kDefaultIdQuery, above the button's id.
constexpr int kDefaultIdMark = 0x534B;

void NoteFailure(AppContext& app, const char* text) { app.messenger.ShowNote(text); }

// The cases need not publish changed settings themselves: WPROCMAIN calls SettingsChanged after
// every command.
void RunMenuCommand(AppContext& app, int command) {
  switch (command) {
    case kCommandFileType:
      filelist::RunSwitchFileTypeDialog(app.file_context);
      break;
    case kCommandSwitchDirectory:
      // A result of 0 leaves the list alone; otherwise it is rebuilt, and the buttons must then
      // follow the new selection.
      if (filelist::RunSwitchDirectoryDialog(app.file_context) != 0) {
        app.files.RefreshFileList(true, true);
        UpdateCommandStates(app);
      }
      break;
    case kCommandDelete:
      app.files.DeleteSelectedFiles();
      break;
    case kCommandPreview:
      app.preview_window.Toggle();
      // A preview that has just appeared must be given the file selected now, as no selection
      // change will tell it.
      FollowSelection(app);
      break;
    case kCommandOrderHistory: {
      history::HistoryWindowContext history{app.messenger, app.desktop,  app.settings,
                                            app.files,     app.customer, app.recorder.get()};
      if (history::ShowOrderHistory(history)) UpdateCommandStates(app);
      break;
    }
    case kCommandAddToDesktop:
      InstallDesktopFiles(app.settings.program_file_path, app.desktop_places);
      app.messenger.ShowNote(
          "ToZUK is in the desktop's menu, and the file manager opens presentation files (.cps) "
          "with it.");
      break;
    case kCommandExit:
      // Exit only asks for a close, since saving the sequence and the desktop state belongs to the
      // kClose case.
      app.ui.PostClose(app.desktop.main_window);
      break;
    case kCommandAbout:
      RunModalDialog(app.desktop, "DLG_ABOUT", [&app](Window& dialog, const Message& message) {
        return DPROCABOUT(app.desktop, dialog, message);
      });
      break;
    case kCommandConfiguration:
      order::ShowConfigDialog(app.order_context);
      break;
    case kCommandCompression:
      ShowCompressionDialog(app.desktop, app.settings);
      break;
    case kCommandCommunications:
      comms::ShowCommDialog(app.comms_context);
      break;
    default:  // a command the menu does not have
      break;
  }
}

}  // namespace

// The preview and the status line follow the first selected file: its
// whole name, which the list may cut.
void FollowSelection(AppContext& app) {
  auto selected = app.files.FirstSelectedFile();
  // With nothing selected the preview gets an empty path and the status line an empty text.
  app.preview_window.SelectionChanged(selected ? selected->path : std::string());
  if (Window* main = app.MainWindow()) {
    std::string status = selected ? std::string(platform::FileNamePart(selected->path)) : "";
    int count = app.files.CountSelectedFiles();
    // The first file is named and so not counted again: three selected files give "(and 2 more
    // selected)".
    if (count > 1) status += " (and " + std::to_string(count - 1) + " more selected)";
    main->SetStatusText(status);
  }
}

// What the desktop looks like now, for the next start: however the window
// was closed, it opens as it is.
void SaveDesktopState(AppContext& app) {
  if (Window* main = app.MainWindow()) {
    // The position comes from the outer bounds but the size from the client area, because
    // PlaceMainWindow restores with Move and ResizeClient. A window at 100,50 with a client area
    // of 800 by 600 is kept as "100,50,800,600".
    platform::Rect bounds = main->Bounds();
    platform::Size client = main->ClientSize();
    app.settings.Write(kKeyMainWindow,
                       std::to_string(bounds.left) + "," + std::to_string(bounds.top) + "," +
                           std::to_string(client.width) + "," + std::to_string(client.height));
  }
  app.settings.Write(kKeyShowPreview, app.preview_window.shown() ? "1" : "0");
}

// The left and top of kept are the outer window's, its width and height the client area's. Without
// kept the window keeps its client size as far as the limits allow and is centred in the available
// area.
void PlaceMainWindow(AppContext& app, std::optional<platform::Rect> kept) {
  Window* main = app.MainWindow();
  if (main == nullptr) return;
  platform::Rect area = app.ui.AvailableArea();
  platform::Rect bounds = main->Bounds();
  platform::Size client = main->ClientSize();
  // Around the client area: the menu, the status line, the frame, and the
  // title bar, which the window manager adds only once the window shows.
  constexpr int kTitleBarAllowance = 32, kFrameAllowance = 8;
  // With bounds 810 wide and a client area of 800, around_x is 10 + 8 = 18. The max keeps a client
  // area reported larger than the bounds from making the margin negative.
  const int around_x = std::max(0, bounds.Width() - client.width) + kFrameAllowance;
  const int around_y = std::max(0, bounds.Height() - client.height) + kTitleBarAllowance;
  // The screen wins over the dialog's own size (a screen scaled twice can
  // be smaller than the window was made at scale 1).
  auto fit = [](int wanted, int least, int most) {
    // The upper limit is applied after the lower one and so wins: wanted 500, least 640, most 600
    // gives 600. The outer max keeps the size at 1 or more even when the margins exceed the area.
    return std::max(1, std::min(std::max(wanted, least), most));
  };
  int width =
      fit(kept ? kept->Width() : client.width, app.main_dialog_size.width, area.Width() - around_x);
  int height = fit(kept ? kept->Height() : client.height, app.main_dialog_size.height,
                   area.Height() - around_y);
  if (kept || width != client.width || height != client.height) main->ResizeClient(width, height);
  const int outer_width = width + around_x, outer_height = height + around_y;
  // Centring uses the outer size, so an 820 wide window in an area from 0 to 1920 starts at 550.
  int x = kept ? kept->left : area.left + (area.Width() - outer_width) / 2;
  int y = kept ? kept->top : area.top + (area.Height() - outer_height) / 2;
  // A place kept from a larger screen is pulled back into view: left 1800 with an outer width of
  // 820 on a 1920 wide area becomes 1100. std::clamp needs its upper bound not below the lower,
  // which the inner max ensures when the window is larger than the area.
  main->Move(std::clamp(x, area.left, std::max(area.left, area.right - outer_width)),
             std::clamp(y, area.top, std::max(area.top, area.bottom - outer_height)));
}

void RestoreWindowPlace(AppContext& app) {
  std::string kept =
      app.settings.profile(app.strings).ReadSetting(app.settings.section(), kKeyMainWindow, "", 64);
  int x = 0, y = 0, width = 0, height = 0;
  // All four numbers must be read; a missing entry gives the empty default and, like a damaged
  // one, leads to the centred place.
  if (std::sscanf(kept.c_str(), "%d,%d,%d,%d", &x, &y, &width, &height) != 4) {
    PlaceMainWindow(app, std::nullopt);  // centred, as it was made
    return;
  }
  // The kept width and height become right and bottom edges: "100,50,800,600" gives the rectangle
  // 100,50,900,650. Sizes and places out of range are corrected in PlaceMainWindow.
  PlaceMainWindow(app, platform::Rect{x, y, x + width, y + height});
}

void RestorePreview(AppContext& app) {
  // The default of 0 leaves the preview hidden when nothing was kept.
  if (app.settings.profile(app.strings).ReadInt(app.settings.section(), kKeyShowPreview, 0) == 1)
    app.preview_window.Show();
}

// False means that start-up cannot go on, and the user has already been told why.
bool CreateMainWindow(AppContext& app) {
  platform::MainWindowTemplate window_template{
      app.settings.texts.Text(kTextMainTitle), MainMenu(), ParentWindowAccel(),
      std::vector<std::string>(AppIcon().begin(), AppIcon().end()), IconPalette()};
  Window* main = app.ui.CreateMainWindow(
      window_template,
      [&app](Window& window, const Message& message) { return WPROCMAIN(app, window, message); });
  if (main == nullptr) {
    NoteFailure(app, "Unable to create main window");
    return false;
  }
  // Stored before the dialog is made, because the dialog's kInitDialog handling calls
  // UpdateCommandStates, which looks up the main window.
  app.desktop.main_window = main->handle();
  const platform::DialogTemplate* main_template = FindDialog("DLG_MAIN");
  // A missing template and a failed creation both end as a null dialog and share one message.
  Window* dialog = main_template == nullptr ? nullptr
                                            : app.ui.CreateModelessDialog(
                                                  *main_template,
                                                  [&app](Window& window, const Message& message) {
                                                    return DPROCMAIN(app, window, message);
                                                  },
                                                  main->handle());
  if (dialog == nullptr) {
    NoteFailure(app, "Unable to create main window");
    return false;
  }
  // The designed size is recorded before the window is resized, as the kSize case takes it as its
  // lower limit.
  app.main_dialog_size = {dialog->Bounds().Width(), dialog->Bounds().Height()};
  main->ResizeClient(dialog->Bounds().Width(), dialog->Bounds().Height());
  dialog->Show();
  if (!dialog->HasControl(kFileListBox)) {
    NoteFailure(app, "Unable to create main window controls");
    return false;
  }
  return true;
}

bool IsPrintDirectory(AppContext& app, const std::string& directory) {
  // The slash is added so that a directory written without one still compares equal.
  return platform::WithTrailingSlash(directory) == PrintDirectoryOf(app.settings, app.strings);
}

// Jobs printed to the bureau's queue while the window lists where they go:
// selected, and told as the desktop tells a finished order.
void TellPrintedFiles(AppContext& app, const std::vector<std::string>& names) {
  app.files.SelectFiles(names);
  for (const std::string& name : names) {
    // Cuts the last extension only: "a.b.cps" is shown as "a.b". A name without a dot stays whole,
    // since rfind then returns npos.
    std::string shown = name.substr(0, name.rfind('.'));
    app.ui.Notify(app.messenger.FillMessageFrom(kTextPrintedReady, shown), "");
  }
}

// Files dropped from a file manager: their directory is listed and they are
// selected; files of several directories, or none the list can show, are
// told and change nothing.
void ListDroppedFiles(AppContext& app, const std::vector<std::string>& paths) {
  std::string directory;
  std::vector<std::string> names;
  for (const std::string& path : paths) {
    std::string parent(platform::DirectoryPart(path));
    // Both comparisons below are of plain strings, so each parent must end the same way.
    EnsureTrailingBackslash(parent);
    // Leaves before the directory or the selection is touched, so files dropped from two
    // directories change nothing.
    if (!directory.empty() && parent != directory) {
      app.messenger.ShowWarning(app.desktop.main_window, kTextDroppedFromSeveral);
      return;
    }
    directory = parent;
    names.emplace_back(platform::FileNamePart(path));
  }
  if (directory.empty()) return;
  // A drop from the directory already listed skips the refresh and only selects.
  if (directory != app.settings.current_directory) {
    app.settings.current_directory = directory;
    app.files.RefreshFileList(true, true);
  }
  // Files the list does show stay selected even when others are missing; the missing ones are
  // named in one warning, joined as "a.txt, b.txt".
  std::vector<std::string> unlisted = app.files.SelectFiles(names);
  FollowSelection(app);
  if (!unlisted.empty()) {
    std::string joined;
    for (const std::string& name : unlisted) joined += (joined.empty() ? "" : ", ") + name;
    app.messenger.ShowWarning(app.desktop.main_window, kTextDroppedNotListed, joined);
  }
}

// The dialog can be missing while the window is being made and again after kClose, so each case
// that uses it checks first.
intptr_t WPROCMAIN(AppContext& app, Window& /*window*/, const Message& message) {
  Window* dialog = app.MainDialog();
  switch (message.kind) {
    case MessageKind::kDestroy:
      app.ui.PostQuit(0);
      return 0;
    case MessageKind::kSize:
      if (dialog != nullptr && message.param != platform::kSizeMinimized) {
        // The dialog fills the window, its list taking the room; never
        // smaller than designed.
        dialog->Move(0, 0);
        dialog->ResizeClient(std::max(message.width, app.main_dialog_size.width),
                             std::max(message.height, app.main_dialog_size.height));
      }
      return 0;
    case MessageKind::kGetMinMaxInfo:
      if (dialog == nullptr) return 0;
      // The least size is packed with the width in the high part and the height in the low 16
      // bits: 640 by 480 is (640 << 16) | 480.
      return (static_cast<intptr_t>(app.main_dialog_size.width) << 16) |
             app.main_dialog_size.height;
    case MessageKind::kSetFocus: {
      if (dialog == nullptr) return 0;
      // Focus goes to the first of these buttons that both looks like the default and is enabled,
      // then to the list if it has entries, else to control 0.
      for (int id : {kMixButton, kOrderButton, kBillingButton, kSendButton}) {
        if (dialog->HasButtonDefaultStyle(id) && dialog->IsEnabled(id)) {
          dialog->SetFocus(id);
          return 0;
        }
      }
      dialog->SetFocus(dialog->ListCount(kFileListBox) > 0 ? kFileListBox : 0);
      return 0;
    }
    case MessageKind::kClose: {
      // State is saved while the windows still exist, since the bounds are read from the live
      // window. The list is then detached and the handle cleared before the dialog is destroyed,
      // so that later messages do not reach for it.
      SaveSequence(app);
      SaveDesktopState(app);
      if (dialog != nullptr) {
        app.files.Attach(0, nullptr);
        app.main_dialog = 0;
        app.ui.DestroyWindow(dialog);
      }
      return 0;
    }
    case MessageKind::kQueryEndSession:
      // An open status window, which means an order is going, refuses the end of the session.
      return app.desktop.status_window != 0 ? 0 : 1;
    case MessageKind::kCommand:
      RunMenuCommand(app, message.id);
      app.SettingsChanged();
      return 1;
    case MessageKind::kDefaultIdQuery:
      if (dialog != nullptr && dialog->IsEnabled(kSendButton))
        return (static_cast<intptr_t>(kDefaultIdMark) << 16) | kSendButton;
      return 0;
    case MessageKind::kDropFiles:
      // Drops during an order are ignored, as they would change the list under it, yet the message
      // still counts as handled.
      if (message.paths != nullptr && app.desktop.status_window == 0)
        ListDroppedFiles(app, *message.paths);
      return 1;
    case MessageKind::kDirectoryChanged:
      // A file came or went: the list follows, the marks and the selection
      // kept (not while an order goes, whose files stay as they were listed).
      if (app.desktop.status_window == 0) {
        std::vector<std::string> arrived = app.files.FollowDirectoryChange();
        // Arrivals are announced as print jobs only when the listed directory is where the print
        // queue puts them.
        if (!arrived.empty() && IsPrintDirectory(app, app.settings.current_directory))
          TellPrintedFiles(app, arrived);
        FollowSelection(app);
      }
      return 1;
    default:
      return 0;
  }
}

intptr_t DPROCMAIN(AppContext& app, Window& dialog, const Message& message) {
  if (message.kind == MessageKind::kInitDialog) {
    // The handle comes first: UpdateCommandStates returns at once when there is no main dialog.
    // The callback holds app by reference, so app must outlive the attachment, which kClose ends.
    app.main_dialog = dialog.handle();
    app.files.Attach(dialog.handle(), [&app] { UpdateCommandStates(app); });
    UpdateCommandStates(app);
    return 1;
  }
  if (message.kind != MessageKind::kCommand) return 0;
  switch (message.id) {
    case kFileListBox:
      if (message.notification == platform::kListSelectionChange) {
        UpdateCommandStates(app);
        FollowSelection(app);
      }
      return 0;
    case kMixButton:
      order::ShowMixDialog(app.order_context);
      // This resets the default button without moving the focus; the call after it then takes the
      // focus from Mix to Send.
      UpdateCommandStates(app);
      SetSendAsDefault(app, kMixButton);
      return 1;
    case kOrderButton:
      order::ShowOrderDialog(app.order_context);
      SetSendAsDefault(app, kOrderButton);
      return 1;
    case kBillingButton:
      order::ShowBillingDialog(app.order_context);
      SetSendAsDefault(app, kBillingButton);
      return 1;
    case kSendButton:
      // A long copy pumps no messages: a second copy started meanwhile gets
      // the settings as they are now.
      app.SettingsChanged();
      SendMarkedFiles(app);
      // Published again for values the send itself changed; a block equal to the last one is not
      // sent twice.
      app.SettingsChanged();
      UpdateCommandStates(app);
      return 1;
    default:
      return 0;
  }
}

dispatch::Order OrderOfRecords(AppContext& app) {
  // Built anew for each send from the marked files, which are not the same as the selected ones.
  return {app.customer, app.files.MarkedFiles(), app.settings.use_compression};
}

dispatch::SendResult SendMarkedFiles(AppContext& app) { return SendMarkedFiles(app, app.dispatch); }

// Lets a caller send the same records through a dispatch context of its own. An order that is not
// delivered keeps its marks, so it can be sent again without marking anew.
dispatch::SendResult SendMarkedFiles(AppContext& app, dispatch::DispatchContext& context) {
  dispatch::SendResult result = dispatch::SendOrder(context, OrderOfRecords(app));
  // A delivered order's files are no longer marked in the list.
  if (result.delivered) app.files.ClearAllMixes();
  return result;
}

void SaveSequence(AppContext& app) { app.settings.SaveSequence(); }

void UpdateCommandStates(AppContext& app) {
  if (app.MainDialog() == nullptr) return;
  int selected = app.files.CountSelectedFiles();
  // Id 0 restores Send as the default without taking the focus, which matters because this runs on
  // each selection change in the list.
  SetSendAsDefault(app, 0);
  EnableMainButton(app, kMixButton, selected > 0);
  EnableMainButton(app, kOrderButton, true);
  EnableMainButton(app, kBillingButton, true);
  EnableMainButton(app, kSendButton, true);
  if (Window* main = app.MainWindow()) main->EnableMenuItem(kCommandDelete, selected > 0);
}

// The id is that of the button just used: it loses the default look and the focus moves on to
// Send. For Send itself the style is taken off and put straight back, so the order of the two
// calls matters.
void SetSendAsDefault(AppContext& app, int id) {
  Window* dialog = app.MainDialog();
  if (dialog == nullptr) return;
  if (id != 0) dialog->SetButtonDefaultStyle(id, false);
  dialog->SetButtonDefaultStyle(kSendButton, true);
  dialog->SetDefaultButton(kSendButton);
  if (id != 0) dialog->SetFocus(kSendButton);
}

void EnableMainButton(AppContext& app, int id, bool enable) {
  Window* dialog = app.MainDialog();
  if (dialog == nullptr || !dialog->HasControl(id)) return;
  // Focus is moved to the list before the button is disabled, so the keyboard is not left on a
  // control that takes no input. Of the buttons, only Send keeps the default look while disabled.
  if (!enable && dialog->FocusedControl() == id) {
    dialog->SetFocus(kFileListBox);
    dialog->SetButtonDefaultStyle(id, id == kSendButton);
  }
  // Asked before Enable below, so the style is set only when Send goes from disabled to enabled.
  if (enable && id == kSendButton && !dialog->IsEnabled(kSendButton))
    dialog->SetButtonDefaultStyle(kSendButton, true);
  dialog->Enable(id, enable);
}

}  // namespace shell
