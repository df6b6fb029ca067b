#include "preview/office.h"

#include <cstring>

#include "platform/file_system.h"
#include "platform/process.h"
#include "shell/core/document_kind.h"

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
  return platform::StartLimitedProgram(
      {office, "--headless", "--invisible", "--norestore", "--nologo", "--nolockcheck",
       "-env:UserInstallation=" + FileUrl(profile_directory), "--convert-to", "pdf", "--outdir",
       ".", platform::kLimitedInputName},
      limits, std::move(watcher), presentation);
}

std::string OfficePdf(const platform::LimitedProgram& run) {
  std::string pdf = run.scratch_directory() + "input.pdf";
  if (run.end() != platform::LimitedEnd::kExited || run.exit_status() != 0 ||
      platform::StatFile(pdf).size == 0)
    return {};
  return pdf;
}

}  // namespace preview
