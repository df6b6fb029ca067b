#include "shell/app/startup.h"

#include "base/print_directory.h"
#include "dispatch/compression.h"
#include "dispatch/conversion_stage.h"
#include "platform/clock.h"
#include "platform/directory.h"
#include "platform/limited_program.h"
#include "preview/preview_renderer.h"

#include <cstdio>

#include "base/paths.h"
#include "platform/file_system.h"
#include "platform/instance_link.h"
#include "platform/path_parts.h"
#include "resources/string_table.h"
#include "shell/app/about_box.h"
#include "shell/app/instance_data.h"
#include "shell/app/main_window.h"

namespace shell {
namespace {

using namespace resources;

// Loaded in this order into the start-up pool.
const std::vector<unsigned> kStartupTextIds = {
    kTextMainTitle,       kTextSection,      kTextMenuLetters,        kTextStandardConnect,
    kTextStandardFailure, kTextProfileName,  kTextDisketteHeaderName, kTextHostUserName,
    kTextHeaderSource,    kTextHeaderTag,    kTextAboutClass,         kTextModuleName,
    kTextFileRowMinutes,  kTextFileRowMinute};

constexpr const char* kUnableToLoadResources = "Unable to load resources";

void OpenProfile(ProgramRecords& app, frontend::Teller& teller,
                 const StartupEnvironment& environment, ProfileUse use) {
  std::string directory = environment.config_directory;
  EnsureTrailingBackslash(directory);
  directory += "tozuk/";
  app.settings.profile_path = directory + app.settings.texts.Text(kTextProfileName);
  app.settings.write_report.read_only = use == ProfileUse::kReadOnly;
  const std::string& path = app.settings.profile_path;
  if (use == ProfileUse::kReadWrite) {
    // Copies of the profile that a write killed half-way left behind.
    platform::RemoveStaleReplacements(directory, 10);
    // Order headers of killed runs, where no unnamed file could be made, and
    // the archives and checks of killed runs.
    platform::RemoveStaleSecretFiles();
    platform::RemoveStalePrivateDirectories({dispatch::kStagingPrefix, dispatch::kConvertPrefix,
                                             preview::kPreviewPrefix, platform::kLimitedRunPrefix});
  }
  platform::FileStatus status = platform::StatFile(path);
  if (status.exists && !status.regular) {
    // A FIFO would block the start, a device would be read without end: the
    // defaults serve, and nothing is written there.
    teller.Tell(frontend::Warning(kTextProfileNotAFile, {path}, false));
    app.settings.write_report.told = true;
    return;
  }
  if (use == ProfileUse::kReadOnly || platform::CanOpenForReading(path)) return;
  // Only a missing file is created: one that exists but cannot be read is
  // reported and left alone rather than emptied.
  platform::MakeDirectories(directory);
  if (!platform::CreateFileIfMissing(path)) {
    teller.Tell(frontend::Warning(kTextCannotCreateFile, {path}, false));
    app.settings.write_report.told = true;  // one message says it
  }
}

}  // namespace

StartupEnvironment StartupEnvironment::FromSystem() {
  StartupEnvironment environment;
  environment.config_directory = platform::UserConfigDirectory();
  environment.data_directory = platform::UserDataDirectory();
  environment.system_config_directory = "/etc/tozuk/";
  environment.executable_path = platform::ExecutablePath();
  environment.working_directory = platform::CurrentWorkingDirectory();
  // Copies meet when they share a profile: the demo's copies and the
  // user's own never take each other's settings.
  uint32_t hash = 2166136261u;  // FNV-1a
  for (unsigned char c : environment.config_directory) hash = (hash ^ c) * 16777619u;
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, "-%08x", hash);
  environment.runtime_directory = platform::UserRuntimeDirectory() + suffix;
  environment.desktop = platform::DesktopPlaces::FromSystem();
  return environment;
}

std::string ListedDirectoryFor(const std::string& argument, const std::string& working_directory) {
  std::string directory = argument;
  if (!directory.empty()) {
    CanonicalizePath(directory, working_directory);
    if (!directory.empty()) {
      EnsureTrailingBackslash(directory);
      if (IsWritableDirectory(directory)) return directory;
      // Drop the last component.
      directory.pop_back();
      directory = platform::DirectoryPart(directory);
      if (!directory.empty() && IsWritableDirectory(directory)) return directory;
    }
  }
  directory = "./";
  CanonicalizePath(directory, working_directory);
  return directory;
}

bool LoadSettingsAndRecords(ProgramRecords& app, frontend::Teller& teller,
                            const StartupEnvironment& environment,
                            const std::string& listed_argument, ProfileUse use) {
  Settings& settings = app.settings;
  settings.use_compression = false;
  bool texts_loaded = settings.texts.Load(app.strings, kStartupTextIds);

  settings.program_file_path = environment.executable_path;
  std::string program_directory(platform::DirectoryPart(environment.executable_path));
  settings.program_directory = program_directory.empty() ? "/" : program_directory;

  if (environment.first_copy_block) {
    // A second copy: the settings as the first copy holds them now.
    if (!texts_loaded || !DecodeSettingsBlock(*environment.first_copy_block, app)) {
      teller.Tell(frontend::PlainNote(kUnableToGetInstanceData));
      return false;
    }
    settings.prefix = app.destinations.PresetPrefixes;
    settings.save_log_enabled = false;
  } else {
    OpenProfile(app, teller, environment, use);
    if (!texts_loaded ||
        !ReadProfileSettings(settings.profile(app.strings), app.strings, settings)) {
      teller.Tell(frontend::PlainNote(kUnableToLoadResources));
      return false;
    }
    settings.intl = ReadIntlSettings();
    DeriveFileSettings(settings);
  }
  settings.id_chars_stored = settings.id_chars;
  settings.seq_chars_stored = settings.seq_chars;
  app.comm = comms::ApplyCommSettings(settings, app.strings);
  Profile profile = settings.profile(app.strings);

  std::string user_host_file = environment.config_directory;
  EnsureTrailingBackslash(user_host_file);
  std::string system_host_file = environment.system_config_directory;
  EnsureTrailingBackslash(system_host_file);
  settings.host = LoadHostCredentials(
      {user_host_file + "tozuk/host.ini", system_host_file + "host.ini"}, app.strings);
  // As ssh does for its keys: a login that others can read is told.
  for (const std::string& file : settings.host.readable_by_others)
    teller.Tell(frontend::Warning(kTextHostFileReadable, {file}, false));

  order::LoadCustomerData(profile, settings.section(), app.customer);
  app.destinations.Load(profile, settings.section(), settings.destination_name, settings.prefix);
  settings.current_directory = ListedDirectoryFor(listed_argument, environment.working_directory);
  return true;
}

bool LoadDesktopRecords(AppContext& app, const StartupEnvironment& environment,
                        const std::string& listed_argument) {
  if (!LoadSettingsAndRecords(app, app.front, environment, listed_argument)) return false;
  app.desktop_places = environment.desktop;
  // A file named at the start (or opened from the file manager) is the one
  // selected in its directory's list.
  std::string named = listed_argument;
  if (!named.empty()) CanonicalizePath(named, environment.working_directory);
  if (!named.empty() && platform::StatFile(named).regular &&
      platform::DirectoryPart(named) == app.settings.current_directory)
    app.file_at_start = std::string(platform::FileNamePart(named));
  return true;
}

bool OpenDesktop(AppContext& app) {
  const platform::StringTable& strings = app.strings;
  app.ui.RegisterWindowClass(app.settings.texts.Text(kTextAboutClass),
                             [&strings](platform::Painter& painter, platform::Size client) {
                               WPROCABOUT(strings, painter, client);
                             });
  if (!CreateMainWindow(app)) return false;
  platform::Window* main = app.MainWindow();
  RestoreWindowPlace(app);
  main->Show();
  // The scan's own message (more than 150 files) appears over the window.
  app.files.RefreshFileList(true, true);
  app.files.SelectFile(app.file_at_start);
  UpdateCommandStates(app);
  FollowSelection(app);
  // A finished preview is taken at each tick; the preview shows as it did.
  app.background_tasks.push_back(app.ui.AddBackgroundTask([&app] { app.preview_window.Tick(); }));
  RestorePreview(app);
  return true;
}

std::string HistoryPath(const StartupEnvironment& environment) {
  if (environment.data_directory.empty()) return {};
  return platform::WithTrailingSlash(environment.data_directory) + "tozuk/history.sqlite";
}

void OpenOrderHistory(ProgramRecords& app, const StartupEnvironment& environment,
                      history::OrderRecorder::Teller tell) {
  std::string path = HistoryPath(environment);
  if (path.empty()) return;
  app.recorder = std::make_unique<history::OrderRecorder>(path, std::move(tell));
  int days = app.settings.profile(app.strings).ReadInt(app.settings.section(), "HistoryDays", 365);
  if (history::OrderHistory* orders = app.recorder->history(); orders && days > 0)
    orders->DropOlderThan(days);
}

void OpenDesktopOrderHistory(AppContext& app, const StartupEnvironment& environment) {
  OpenOrderHistory(
      app, environment,
      [&app](const std::string& path, const std::string& problem, const std::string& moved_to) {
        if (moved_to.empty())
          app.messenger.ShowWarning(0, kTextHistoryNotKept, path, problem);
        else
          app.messenger.ShowWarning(0, kTextHistoryMovedAside, path, moved_to);
      });
  app.dispatch.recorder = app.recorder.get();
}

void ServeDesktopSettingsBlock(platform::InstanceLink& link, AppContext& app) {
  ServeSettingsBlock(link, app);
  // Whatever changed the settings, the snapshot follows within a tick.
  app.background_tasks.push_back(app.ui.AddBackgroundTask([&app] { app.SettingsChanged(); }));
}

namespace {

// Jobs printed to the bureau's queue since the last order (or, without an
// order yet, any): they wait in the print directory.
bool HoldsJobsSinceLastOrder(AppContext& app, const std::string& directory) {
  auto entries = platform::ListDirectory(directory);
  if (!entries) return false;
  int64_t last_order_ns = 0;
  if (history::OrderHistory* orders = app.recorder ? app.recorder->history() : nullptr)
    for (const history::OrderRecord& order : orders->List({1, false}))
      last_order_ns = platform::SecondsOfUtc(order.started).value_or(0) * 1000000000;
  for (const platform::DirectoryEntry& entry : *entries)
    if (entry.is_regular_file && ListsFile(app.settings, entry.name) &&
        platform::StatFile(directory + entry.name).modified_ns > last_order_ns)
      return true;
  return false;
}

}  // namespace

bool RunStartup(AppContext& app, const StartupEnvironment& environment,
                const std::vector<std::string>& args) {
  if (!LoadDesktopRecords(app, environment, args.empty() ? std::string() : args.front()))
    return false;
  OpenDesktopOrderHistory(app, environment);
  // Started without a directory: printed jobs waiting to go come first.
  if (args.empty()) {
    std::string printed = PrintDirectoryOf(app.settings, app.strings);
    if (HoldsJobsSinceLastOrder(app, printed)) app.settings.current_directory = printed;
  }
  return OpenDesktop(app);
}

}  // namespace shell
