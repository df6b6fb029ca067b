#include "dispatch/compression.h"

#include <cstdio>

#include "base/field_list.h"
#include "base/paths.h"
#include "platform/directory.h"
#include "platform/file_system.h"
#include "platform/ini_document.h"
#include "resources/string_table.h"

namespace dispatch {
namespace {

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
  // The whole lines written since the last look, each told and shown in
  // the stage's status.
  void Look() {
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
      context_.progress.Said(frontend::Source::kArchiver, line);
      context_.progress.StageText(line);
    }
  }

 private:
  DispatchContext& context_;
  std::string path_;
  uint64_t read_ = 0;
  std::string pending_;
};

// Waits for tozukzip's archive, its status offering Cancel and showing what
// the archiver says.
bool WaitForArchive(DispatchContext& context, SendSession& session, platform::ChildProgram& helper,
                    const std::string& log) {
  session::AbortState& abort = session.state.abort;
  abort.Cancelled = false;
  bool done = false;
  bool found = ProbeArchive(session, done);
  bool helper_gone = false;
  if (!found) {
    frontend::OrderProgress& progress = context.progress;
    if (!progress.StageBegan(frontend::Stage::kCompressing)) return false;
    LogFollower output(context, log);
    for (unsigned waits = 0; !(found = ProbeArchive(session, done)) && !abort.Cancelled; ++waits) {
      output.Look();
      // tozukzip ended without an archive: nothing will come.
      if (helper_gone) break;
      helper_gone = helper.Ended();
      if (waits % (1000 / kProbeEveryMs) == 0) progress.Waited(waits * kProbeEveryMs / 1000);
      if (progress.Serve(kProbeEveryMs)) abort.Cancelled = true;
    }
    output.Look();
    progress.StageEnded();
  }
  // Left running, tozukzip would still write into the staging directory
  // after the Send removed it: it ends with the wait.
  if (abort.Cancelled && !found) helper.Stop();
  if (!done)
    session.told.Tell(frontend::Warning(abort.Cancelled && !found
                                            ? resources::kTextCompressionCancelled
                                            : resources::kTextCompressionFailed));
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
    session.told.Tell(frontend::Warning(resources::kTextCannotStage,
                                        {platform::EnvironmentValue("TMPDIR").value_or("/tmp")},
                                        false));
    return false;
  }
  const std::string& staging = session.staging->path();
  session.archive_path = staging + "TOZUK.ZIP";
  // The customer's files keep their names: the archiver gets second names
  // for them (links, or copies across file systems).
  for (size_t k = 0; k < files.size(); ++k) {
    const std::string& file = files[k].path;
    if (!platform::LinkOrCopyFile(file, TemporaryName(staging, static_cast<int>(k) + 1))) {
      session.told.Tell(frontend::Warning(resources::kTextCannotStage, {file}, false));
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
    session.told.Tell(frontend::Warning(resources::kTextCannotRunCompression, {}, false));
  else
    result = WaitForArchive(context, session, *helper, log);
  // A failure's messages are for the customer to read; nothing else is kept.
  bool failed = helper != nullptr && !result && !session.state.abort.Cancelled;
  if (log != "/dev/null") {
    if (failed)
      session.told.Tell(frontend::Warning(resources::kTextCompressionLog, {log}, false));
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

}  // namespace dispatch
