#include "base/print_directory.h"

#include "platform/file_system.h"
#include "platform/profile.h"
#include "resources/string_table.h"

namespace shell {

std::string PrintDirectoryFrom(const std::string& home, const std::string& stored) {
  std::string own = platform::WithTrailingSlash(home);
  if (stored.empty()) return own + "Zukora/";
  if (stored == "~" || stored.starts_with("~/"))
    return platform::WithTrailingSlash(own + stored.substr(stored.size() > 1 ? 2 : 1));
  return platform::WithTrailingSlash(stored);
}

std::string PrintDirectoryOf(Settings& settings, const platform::StringTable& strings) {
  return PrintDirectoryFrom(
      platform::HomeDirectory(),
      settings.profile(strings).ReadSetting(settings.section(), kKeyPrintDirectory, "", kPathSize));
}

std::string PrintDirectoryOf(const std::string& home) {
  platform::StringTable strings(resources::StringTableEntries());
  std::string profile = platform::WithTrailingSlash(home) + ".config/tozuk/" +
                        strings.Load(resources::kTextProfileName).value_or("TOZUK.INI");
  return PrintDirectoryFrom(
      home, platform::GetPrivateProfileString(strings.Load(resources::kTextSection).value_or(""),
                                              kKeyPrintDirectory, "", 4096, profile));
}

}  // namespace shell
