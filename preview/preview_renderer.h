// The first page of the file the customer looks at, drawn by Ghostscript
// beside the window: a newer request ends an older render, a render that
// passes its limits is given up, and what was drawn is kept for the running
// session by path, size and time of the last write. A PDF file is drawn as
// it is; a presentation is made into PDF by LibreOffice first, as an order
// makes it (with a profile of the renderer's own).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "platform/file_system.h"
#include "platform/limited_program.h"
#include "preview/office.h"

namespace preview {

// The private directory of the preview's LibreOffice profile.
inline constexpr const char* kPreviewPrefix = "tozuk-preview-";

class PreviewRenderer {
 public:
  // gs: Ghostscript, empty when it is not installed; dpi: the picture's
  // resolution.
  PreviewRenderer(std::string gs, int dpi, platform::ProgramLimits limits,
                  std::string office = FindOffice())
      : gs_(std::move(gs)), office_(std::move(office)), dpi_(dpi), limits_(limits) {}

  struct Shown {
    std::string path;
    std::string picture;  // PNG; empty when none could be drawn
    std::string reason;   // why there is none
  };

  // The file to draw; an empty path draws nothing. A picture of the cache
  // is shown at the next Poll.
  void Request(const std::string& path);
  // Never blocks: what is to be shown now, once per request.
  std::optional<Shown> Poll();
  bool busy() const { return run_ != nullptr || office_run_ != nullptr; }
  bool available() const { return !gs_.empty(); }
  // How many renders were started (each request that the cache did not serve).
  int renders() const { return renders_; }

 private:
  using Key = std::tuple<std::string, uint64_t, int64_t>;
  std::optional<Key> KeyOf(const std::string& path) const;

  // The render of the PDF the office run made, which stays while it draws.
  void RenderOfficePdf();
  void Show(std::string picture, std::string reason);

  std::string gs_;
  std::string office_;
  int dpi_;
  platform::ProgramLimits limits_;
  // One LibreOffice at a time, within the machine's memory.
  platform::ProgramLimits office_limits_ = ShareOfMachine(platform::UsableMemory(), 1).limits;
  std::unique_ptr<platform::PrivateDirectory> office_profile_;
  std::unique_ptr<platform::LimitedProgram> office_run_;
  std::unique_ptr<platform::LimitedProgram> run_;
  std::optional<Key> running_;
  std::optional<Shown> ready_;
  std::map<Key, std::string> cache_;
  int renders_ = 0;
};

}  // namespace preview
