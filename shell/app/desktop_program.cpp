#include "shell/app/desktop_program.h"

#include "platform/qt/qt_windowing.h"
#include "platform/string_table.h"
#include "resources/string_table.h"
#include "shell/app/instance_data.h"
#include "shell/app/startup.h"

namespace shell {

int RunDesktopProgram(const std::vector<std::string>& args, char* program, platform::Clock& clock,
                      platform::CommDriver& driver) {
  // The arguments are the program's own: none of them reaches Qt.
  int qt_argc = 1;
  char* qt_argv[] = {program, nullptr};
  platform::QtWindowing ui(qt_argc, qt_argv);
  ui.EndOnTerminate();
  platform::StringTable strings(resources::StringTableEntries());
  AppContext app(AppServices{strings, ui, clock, driver});
  auto environment = StartupEnvironment::FromSystem();
  auto running_copies = JoinRunningCopies(environment);
  if (!LoadDesktopRecords(app, environment, args.empty() ? "" : args.front())) return 0;
  // Served from the moment the settings are loaded: a second copy started
  // while this one still opens its window waits rather than failing.
  if (running_copies && running_copies->first()) ServeDesktopSettingsBlock(*running_copies, app);
  OpenDesktopOrderHistory(app, environment);
  if (!OpenDesktop(app)) return 0;
  return ui.RunMessageLoop();
}

}  // namespace shell
