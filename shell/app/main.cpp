// tozuk: the ToZUK desktop program.
#include <string>
#include <vector>

#include "platform/qt/qt_windowing.h"
#include "platform/string_table.h"
#include "resources/string_table.h"
#include "shell/app/startup.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  platform::QtWindowing ui(argc, argv);
  platform::StringTable strings(resources::StringTableEntries());
  platform::MonotonicClock clock;
  auto driver = platform::MakeTermiosDriver();
  shell::AppContext app(shell::AppServices{strings, ui, clock, *driver});
  if (!shell::RunStartup(app, shell::StartupEnvironment::FromSystem(), args)) return 0;
  return ui.RunMessageLoop();
}
