// The main window with its menu, the main dialog inside it, and the dispatch
// of every command.
#pragma once

#include "shell/app/app_context.h"

namespace shell {

// Creates the main window and DLG_MAIN inside it; false (with its note shown)
// when either cannot be made.
bool CreateMainWindow(AppContext& app);

intptr_t WPROCMAIN(AppContext& app, platform::Window& window, const platform::Message& message);
intptr_t DPROCMAIN(AppContext& app, platform::Window& dialog, const platform::Message& message);

void UpdateCommandStates(AppContext& app);
// The preview and the status line follow the first selected file.
void FollowSelection(AppContext& app);
// The main window where and as large as it was closed, kept on the screen
// and never below the dialog's size; the preview shown if it was.
void RestoreWindowPlace(AppContext& app);
void RestorePreview(AppContext& app);
// Writes IDChars and SEQChars, as every close of the main window does.
// The order the records make: the customer data, the files of the list
// with a mix, the compression switch.
dispatch::Order OrderOfRecords(AppContext& app);
// One press of Send: the records' order, and the list's reaction to how it
// went. The caller refreshes the main dialog's commands.
dispatch::SendResult SendMarkedFiles(AppContext& app);
// The same through another context (a test's front end).
dispatch::SendResult SendMarkedFiles(AppContext& app, dispatch::DispatchContext& context);

void SaveSequence(AppContext& app);
// id 0, or the button (91, 92, 93) that was just used.
void SetSendAsDefault(AppContext& app, int id);
void EnableMainButton(AppContext& app, int id, bool enable);

}  // namespace shell
