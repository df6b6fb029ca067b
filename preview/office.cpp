#include "preview/office.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "platform/file_system.h"
#include "platform/path_parts.h"
#include "platform/process.h"
#include "base/document_kind.h"

namespace preview {
namespace {

// A path as a file: URL, as LibreOffice takes its profile's place.
std::string FileUrl(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : path) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
        std::strchr("/-._~", c) != nullptr) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  return url;
}

// LibreOffice's program itself, beside the soffice script: started
// directly it is this program's own child, which ends with it however it
// ends (the script's launcher, oosplash, would leave it behind). The
// script itself where no program lies beside it.
std::string OfficeProgram(const std::string& office) {
  std::optional<std::string> script = platform::ResolvedPath(office);
  if (!script) return office;
  std::string program = std::string(platform::DirectoryPart(*script)) + "soffice.bin";
  return platform::StatFile(program).regular ? program : office;
}

// What LibreOffice exits with once it has made a new profile and wants to
// be started again (the launcher does so).
constexpr int kRestartAsked = 81;
constexpr int kMostRestarts = 2;

// A LibreOffice run that starts again when LibreOffice asks it to.
class OfficeRun final : public platform::LimitedProgram {
 public:
  using Start = std::function<std::unique_ptr<platform::LimitedProgram>()>;
  OfficeRun(Start start, std::unique_ptr<platform::LimitedProgram> first)
      : start_(std::move(start)), run_(std::move(first)) {}

  bool Poll() override { return Wait(0); }
  bool Wait(int ms) override {
    if (!run_->Wait(ms)) return false;
    if (restarts_ == kMostRestarts || run_->end() != platform::LimitedEnd::kExited ||
        run_->exit_status() != kRestartAsked)
      return true;
    std::unique_ptr<platform::LimitedProgram> next = start_();
    if (next == nullptr) return true;
    ++restarts_;
    run_ = std::move(next);
    return false;
  }
  void Kill() override { run_->Kill(); }
  void MarkProgress() override { run_->MarkProgress(); }
  platform::LimitedEnd end() const override { return run_->end(); }
  bool ended_by_wall_clock() const override { return run_->ended_by_wall_clock(); }
  int exit_status() const override { return run_->exit_status(); }
  const std::string& output() const override { return run_->output(); }
  const std::string& errors() const override { return run_->errors(); }
  const std::string& scratch_directory() const override { return run_->scratch_directory(); }

 private:
  Start start_;
  std::unique_ptr<platform::LimitedProgram> run_;
  int restarts_ = 0;
};

}  // namespace

std::string FindOffice() { return platform::FindOnPath("soffice", true); }

std::string OfficeMissing() {
  return std::string(
             "LibreOffice Impress, which converts presentations, is not installed "
             "(Debian package ") +
         shell::kPresentationPackage + ")";
}

std::unique_ptr<platform::LimitedProgram> StartOfficeToPdf(const std::string& office,
                                                           const std::string& presentation,
                                                           const std::string& profile_directory,
                                                           const platform::ProgramLimits& limits,
                                                           platform::LineWatcher watcher) {
  // The profile is the only place outside its run that it writes.
  if (!platform::MakeDirectories(profile_directory)) return nullptr;
  OfficeRun::Start start =
      [argv = std::vector<std::string>{OfficeProgram(office), "--headless", "--invisible",
                                       "--norestore", "--nologo", "--nolockcheck",
                                       "-env:UserInstallation=" + FileUrl(profile_directory),
                                       "--convert-to", "pdf", "--outdir", ".",
                                       platform::kLimitedInputName},
       confinement = platform::Confinement{{profile_directory}}, limits,
       watcher = std::move(watcher), presentation] {
        return platform::StartLimitedProgram(argv, limits, watcher, presentation, &confinement);
      };
  std::unique_ptr<platform::LimitedProgram> first = start();
  if (first == nullptr) return nullptr;
  return std::make_unique<OfficeRun>(std::move(start), std::move(first));
}

OfficeShare ShareOfMachine(uint64_t memory_bytes, int processors) {
  OfficeShare share{std::max(1, processors), kOfficeLimits};
  if (memory_bytes == 0) return share;  // not known: as much as it may take
  share.at_once = static_cast<int>(std::clamp<uint64_t>(memory_bytes / kOfficeLeastMemory, 1,
                                                        static_cast<uint64_t>(share.at_once)));
  share.limits.memory_bytes = std::clamp(memory_bytes / static_cast<uint64_t>(share.at_once),
                                         kOfficeLeastMemory, kOfficeLimits.memory_bytes);
  return share;
}

std::string OfficePdf(const platform::LimitedProgram& run) {
  std::string pdf = run.scratch_directory() + "input.pdf";
  if (run.end() != platform::LimitedEnd::kExited || run.exit_status() != 0 ||
      platform::StatFile(pdf).size == 0)
    return {};
  return pdf;
}

}  // namespace preview
