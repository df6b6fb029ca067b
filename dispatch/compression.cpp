#include "dispatch/compression.h"

#include <cstdio>

#include "platform/directory.h"
#include "platform/file_system.h"
#include "platform/ini_document.h"
#include "resources/control_ids.h"
#include "resources/string_table.h"
#include "session/send_status.h"
#include "base/field_list.h"
#include "base/paths.h"

namespace dispatch {
namespace {

using resources::kCompressionPath;
using resources::kUseCompression;
constexpr int kProbeEveryMs = 100;

std::string TemporaryName(const std::string& directory, int k) {
  char name[16];
  std::snprintf(name, sizeof name, "TOZUK%03d.CMP", k % 1000);
  return directory + name;
}

// True once the archive is there: done when it has any length.
bool ProbeArchive(SendSession& session, bool& done) {
  platform::FileStatus status = platform::StatFile(session.archive_path);
  if (!status.exists) return false;
  session.archive_size = status.size;
  done = status.size != 0;
  return true;
}

// The archiver's lines as they come into its log.
class LogFollower {
 public:
  LogFollower(DispatchContext& context, std::string path)
      : context_(context), path_(std::move(path)) {}
  // The whole lines written since the last look; the last of them shown in
  // the status window.
  void Look(session::SendStatus& status) {
    constexpr size_t kChunk = 4096;
    while (auto bytes = platform::ReadFileRange(path_, read_, kChunk)) {
      if (bytes->empty()) break;
      read_ += bytes->size();
      pending_ += *bytes;
      if (bytes->size() < kChunk) break;
    }
    size_t end;
    while ((end = pending_.find_first_of("\r\n")) != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      if (line.empty()) continue;
      if (context_.compression_output) context_.compression_output(line);
      if (status.window() != nullptr) status.window()->SetText(resources::kCompressionOutput, line);
    }
  }

 private:
  DispatchContext& context_;
  std::string path_;
  uint64_t read_ = 0;
  std::string pending_;
};

// Waits for tozukzip's archive, the status window offering Cancel and
// showing what the archiver says.
bool WaitForArchive(DispatchContext& context, SendSession& session, platform::ChildProgram& helper,
                    const std::string& log) {
  session::AbortState& abort = session.state.abort;
  abort.Cancelled = false;
  bool done = false;
  bool found = ProbeArchive(session, done);
  bool helper_gone = false;
  if (!found) {
    session::ProgressState progress;
    session::SendStatus status(context.desktop, context.messenger, abort, progress,
                               session.state.totals);
    if (!status.OpenCompressionStatus()) return false;
    LogFollower output(context, log);
    for (unsigned waits = 0; !(found = ProbeArchive(session, done)) && !abort.Cancelled; ++waits) {
      output.Look(status);
      // tozukzip ended without an archive: nothing will come.
      if (helper_gone) break;
      helper_gone = helper.Ended();
      if (context.progress && waits % (1000 / kProbeEveryMs) == 0)
        context.progress(waits * kProbeEveryMs / 1000);
      context.desktop.ui.WaitForInput(kProbeEveryMs);
      status.PumpStatusMessages(true);
    }
    output.Look(status);
    status.CloseSendStatus();
  }
  // Left running, tozukzip would still write into the staging directory
  // after the Send removed it: it ends with the wait.
  if (abort.Cancelled && !found) helper.Stop();
  if (!done)
    context.messenger.ShowWarning(context.desktop.main_window,
                                  abort.Cancelled && !found ? resources::kTextCompressionCancelled
                                                            : resources::kTextCompressionFailed);
  return done;
}

}  // namespace

bool RunCompression(DispatchContext& context, SendSession& session) {
  const std::vector<orderdata::OrderFile>& files = session.files;
  if (files.empty()) return false;
  // The archiver works in a directory of the program's own, so that nothing
  // in the customer's directory (a TOZUK.ZIP of theirs, a name planted by
  // another user) is deleted, followed or packed. The Send removes it.
  session.staging = platform::PrivateDirectory::Create(kStagingPrefix, files.front().path);
  if (!session.staging) {
    context.messenger.ShowWarning(0, resources::kTextCannotStage,
                                  platform::EnvironmentValue("TMPDIR").value_or("/tmp"));
    return false;
  }
  const std::string& staging = session.staging->path();
  session.archive_path = staging + "TOZUK.ZIP";
  // The customer's files keep their names: the archiver gets second names
  // for them (links, or copies across file systems).
  for (size_t k = 0; k < files.size(); ++k) {
    const std::string& file = files[k].path;
    if (!platform::LinkOrCopyFile(file, TemporaryName(staging, static_cast<int>(k) + 1))) {
      context.messenger.ShowWarning(0, resources::kTextCannotStage, file);
      return false;
    }
  }
  std::vector<std::string> argv = {
      shell::HelperProgramPath(context.settings.program_directory, "tozukzip"),
      session.archive_path};
  if (!context.settings.compression_path.empty()) argv.push_back(context.settings.compression_path);
  // tozukzip's console goes to a log in the temporary directory (never into
  // the customer's), followed as it grows.
  std::string log = platform::CreateTempFile("ZUKZIP").value_or("/dev/null");
  auto helper = context.start_program(argv, log);
  bool result = false;
  if (helper == nullptr)
    context.messenger.ShowWarning(0, resources::kTextCannotRunCompression);
  else
    result = WaitForArchive(context, session, *helper, log);
  // A failure's messages are for the customer to read; nothing else is kept.
  bool failed = helper != nullptr && !result && !session.state.abort.Cancelled;
  if (log != "/dev/null") {
    if (failed)
      context.messenger.ShowWarning(0, resources::kTextCompressionLog, log);
    else
      platform::DeleteFile(log);
  }
  return result;
}

void StoreCompression(shell::Settings& settings, bool on, const std::string& path) {
  settings.use_compression = on;
  settings.compression_path = path;
  std::string value = shell::StoredFieldList({on ? "1" : "0", path}, 2 * shell::kPathSize);
  if (!platform::EqualsIgnoringCase(value, settings.compression)) {
    settings.compression = value;
    settings.Write(shell::kKeyCompression, value);
  }
}

intptr_t DPROCCOMPRESSION(DispatchContext& context, platform::Window& dialog,
                          const platform::Message& message) {
  shell::Settings& settings = context.settings;
  if (message.kind == platform::MessageKind::kInitDialog) {
    shell::CentreDialog(context.desktop, dialog);
    dialog.SetChecked(kUseCompression, settings.use_compression);
    dialog.SetText(kCompressionPath, settings.compression_path);
    dialog.Enable(kCompressionPath, settings.use_compression);
    return 1;
  }
  if (message.kind != platform::MessageKind::kCommand) return 0;
  if (message.id == kUseCompression) {
    bool on = !dialog.IsChecked(kUseCompression);
    dialog.SetChecked(kUseCompression, on);
    dialog.Enable(kCompressionPath, on);
    return 1;
  }
  if (message.id == platform::kIdOk) {
    StoreCompression(settings, dialog.IsChecked(kUseCompression),
                     dialog.GetText(kCompressionPath, shell::kPathSize));
    dialog.End(1);
    return 1;
  }
  return shell::EndOnCancel(dialog, message.id);
}

void ShowCompressionDialog(DispatchContext& context) {
  shell::RunModalDialog(context.desktop, "DLG_COMPRESSION",
                        [&context](platform::Window& dialog, const platform::Message& message) {
                          return DPROCCOMPRESSION(context, dialog, message);
                        });
}

}  // namespace dispatch
