// tozuk: the ToZUK desktop program.
#include <iostream>
#include <string>
#include <vector>

#include "platform/string_table.h"
#include "platform/user_interface.h"
#include "resources/string_table.h"
#include "shell/app/startup.h"

int main(int argc, char** argv) {
  platform::StringTable strings(resources::StringTableEntries());
  platform::ConsoleUserInterface ui;
  shell::AppContext app(strings, ui);
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!shell::RunStartup(app, shell::StartupEnvironment::FromSystem(), args)) return 0;
  std::cout << app.settings.texts.Text(resources::kTextMainTitle) << '\n'
            << "  settings:  " << app.settings.profile_path << '\n'
            << "  directory: " << app.settings.current_directory << '\n';
  return 0;
}
