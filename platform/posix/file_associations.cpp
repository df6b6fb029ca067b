#include "platform/file_associations.h"

#include <sstream>

#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/profile.h"

namespace platform {
namespace {

std::vector<std::string> SplitPaths(const std::string& list) {
  std::vector<std::string> paths;
  std::stringstream stream(list);
  for (std::string path; std::getline(stream, path, ':');)
    if (!path.empty() && path.front() == '/') paths.push_back(WithTrailingSlash(path));
  return paths;
}

// The desktop entry's quoting of an argument of Exec, where it needs one.
std::string QuotedForExec(const std::string& path) {
  if (path.find_first_of(" \t\n\"'\\><~|&;$*?#()`") == std::string::npos) return path;
  std::string quoted = "\"";
  for (char c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

bool ExistsInAny(const std::vector<std::string>& directories, const std::string& relative) {
  for (const std::string& directory : directories)
    if (FileExists(directory + relative)) return true;
  return false;
}

// A tool of the desktop databases, along PATH only: never one that lies in
// the directory the program was started in.
void RunDatabaseTool(const std::string& tool, const std::string& directory) {
  std::string path = FindOnPath(tool, true);
  if (!path.empty()) RunAndWait(path, {directory});
}

}  // namespace

std::string DesktopEntryText(const ProgramEntry& program, const std::vector<FileType>& types) {
  std::string mime_types;
  for (const FileType& type : types) mime_types += type.mime_type + ";";
  // InitialPreference: below any other program for the types it shares
  // (KDE's rule), so that it is offered for PDF files, not made their default.
  return "[Desktop Entry]\nType=Application\nName=" + program.name +
         "\nComment=" + program.comment + "\nExec=" + QuotedForExec(program.program_path) +
         " %f\nIcon=" + program.icon +
         "\nTerminal=false\nCategories=Office;Presentation;\nMimeType=" + mime_types +
         "\nInitialPreference=0\n";
}

std::string MimePackageText(const std::vector<FileType>& types) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
  for (const FileType& type : types) {
    xml += "  <mime-type type=\"" + type.mime_type + "\">\n    <comment>" + type.comment +
           "</comment>\n";
    if (!type.parent.empty()) xml += "    <sub-class-of type=\"" + type.parent + "\"/>\n";
    xml += "    <glob pattern=\"" + type.glob + "\"/>\n  </mime-type>\n";
  }
  return xml + "</mime-info>\n";
}

namespace {

// A default in any of the lists the desktop consults, the user's first.
bool HasDefault(const DesktopPlaces& places, const std::string& mime_type) {
  std::vector<std::string> lists = {places.config_home + "mimeapps.list"};
  for (const std::string& directory : places.config_dirs)
    lists.push_back(directory + "mimeapps.list");
  for (const std::string& directory : places.data_dirs) {
    lists.push_back(directory + "applications/mimeapps.list");
    lists.push_back(directory + "applications/defaults.list");
  }
  for (const std::string& list : lists)
    if (!GetPrivateProfileString("Default Applications", mime_type, "", 1024, list).empty())
      return true;
  return false;
}

// An installed application that opens the type, as the desktop's cache of
// the entries' MIME types lists them (this program's own entry aside).
bool HandledByAnotherApplication(const std::vector<std::string>& data_dirs,
                                 const std::string& mime_type, const std::string& own_entry) {
  for (const std::string& directory : data_dirs) {
    std::string handlers = GetPrivateProfileString("MIME Cache", mime_type, "", 4096,
                                                   directory + "applications/mimeinfo.cache");
    std::stringstream list(handlers);
    for (std::string entry; std::getline(list, entry, ';');)
      if (!entry.empty() && entry != own_entry) return true;
  }
  return false;
}

constexpr const char* kWrittenMark = "X-ToZUK-Written";

// A user entry this program wrote whose program is gone (a build tree since
// removed): it is ours to bring up to date.
bool IsStaleEntryOfOurs(const std::string& path) {
  if (GetPrivateProfileString("Desktop Entry", kWrittenMark, "", 16, path) != "true") return false;
  std::string exec = GetPrivateProfileString("Desktop Entry", "Exec", "", 4096, path);
  exec = exec.substr(0, exec.rfind(" %f"));
  if (exec.size() >= 2 && exec.front() == '"' && exec.back() == '"')
    exec = exec.substr(1, exec.size() - 2);
  std::string program;
  for (size_t i = 0; i < exec.size(); ++i) {
    if (exec[i] == '\\' && i + 1 < exec.size()) ++i;
    program += exec[i];
  }
  return !FileExists(program);
}

}  // namespace

DesktopPlaces DesktopPlaces::FromSystem() {
  DesktopPlaces places;
  places.data_home = UserDataDirectory();
  places.config_home = UserConfigDirectory();
  auto data_dirs = EnvironmentValue("XDG_DATA_DIRS");
  places.data_dirs =
      SplitPaths(data_dirs && !data_dirs->empty() ? *data_dirs : "/usr/local/share:/usr/share");
  auto config_dirs = EnvironmentValue("XDG_CONFIG_DIRS");
  places.config_dirs = SplitPaths(config_dirs && !config_dirs->empty() ? *config_dirs : "/etc/xdg");
  return places;
}

void AssociateFileTypes(const DesktopPlaces& places, const ProgramEntry& program,
                        const std::vector<FileType>& types) {
  if (places.data_home.empty() || program.program_path.empty()) return;
  std::vector<std::string> every_data_dir = {places.data_home};
  every_data_dir.insert(every_data_dir.end(), places.data_dirs.begin(), places.data_dirs.end());

  // The entry: an installed one (the package's) serves, and a user's entry
  // would hide it for good; the user's own is left as it is, unless it is
  // one this program wrote for a program that is gone.
  const std::string entry_name = "applications/" + program.id + ".desktop";
  const std::string user_entry = places.data_home + entry_name;
  const bool installed = ExistsInAny(places.data_dirs, entry_name);
  if (!installed && (!FileExists(user_entry) || IsStaleEntryOfOurs(user_entry)) &&
      MakeDirectories(places.data_home + "applications/") &&
      ReplaceFile(user_entry,
                  DesktopEntryText(program, types) + std::string(kWrittenMark) + "=true\n"))
    RunDatabaseTool("update-desktop-database", places.data_home + "applications");

  // A type the system already knows (.eps usually) keeps its definition.
  std::vector<FileType> unknown;
  for (const FileType& type : types)
    if (!type.offered_only && !ExistsInAny(every_data_dir, "mime/" + type.mime_type + ".xml"))
      unknown.push_back(type);
  const std::string package = places.data_home + "mime/packages/" + program.id + ".xml";
  if (!unknown.empty() && !FileExists(package) &&
      MakeDirectories(places.data_home + "mime/packages/") &&
      ReplaceFile(package, MimePackageText(unknown)))
    RunDatabaseTool("update-mime-database", places.data_home + "mime");

  for (const auto& [size, svg] :
       {std::pair<std::string, const std::string*>{"scalable", &program.icon_svg},
        {"32x32", &program.icon_small_svg}}) {
    const std::string directory = "icons/hicolor/" + size + "/apps/";
    const std::string icon = directory + program.icon + ".svg";
    if (!svg->empty() && !ExistsInAny(every_data_dir, icon) &&
        MakeDirectories(places.data_home + directory))
      ReplaceFile(places.data_home + icon, *svg);
  }

  // A default only for a type nothing else opens, and never beside the
  // package's own entry: the installation decides there.
  if (installed) return;
  bool written = false;
  for (const FileType& type : types) {
    if (type.offered_only || HasDefault(places, type.mime_type) ||
        HandledByAnotherApplication(every_data_dir, type.mime_type, program.id + ".desktop"))
      continue;
    MakeDirectories(places.config_home);
    WritePrivateProfileString("Default Applications", type.mime_type, program.id + ".desktop",
                              places.config_home + "mimeapps.list");
    written = true;
  }
  // The profile writer's lock beside the list is no file of the desktop's.
  if (written) DeleteFile(places.config_home + ".mimeapps.list.lock");
}

}  // namespace platform
