/*
 * Draws previews of one file at a time without making the caller wait. Request either sets an
 * answer at once (cache, unreadable file, program that cannot run) or starts a child process and
 * notes its key in running_. Poll carries the work on: a presentation goes through LibreOffice
 * into a PDF and then through Ghostscript, other files straight through Ghostscript. Show ends
 * each started run by filling cache_ and ready_, and Poll hands ready_ out once.
 */
#include "preview/preview_renderer.h"

#include <utility>

#include "platform/file_system.h"
#include "preview/ghostscript.h"
#include "base/document_kind.h"

namespace preview {

// Size and write time are part of the key, so a file saved again misses its old picture and is
// drawn anew.
std::optional<PreviewRenderer::Key> PreviewRenderer::KeyOf(const std::string& path) const {
  platform::FileStatus status = platform::StatFile(path);
  if (!status.exists) return std::nullopt;
  return Key{path, status.size, status.modified_ns};
}

void PreviewRenderer::Request(const std::string& path) {
  run_.reset();  // an older render ends here
  office_run_.reset();
  running_.reset();
  ready_.reset();
  if (path.empty()) return;
  std::optional<Key> key = KeyOf(path);
  if (!key) {
    ready_ = Shown{path, "", "The file cannot be read."};
    return;
  }
  // An empty picture in the cache is an earlier failure: the file is not tried again until it
  // changes, and the reason becomes this general one.
  if (auto cached = cache_.find(*key); cached != cache_.end()) {
    ready_ = Shown{path, cached->second, cached->second.empty() ? "No preview of this file." : ""};
    return;
  }
  if (gs_.empty()) {
    ready_ = Shown{path, "", "No preview: Ghostscript is not installed."};
    return;
  }
  const shell::DocumentKind kind = shell::KindOfDocument(path);
  if (kind == shell::DocumentKind::kPresentation) {
    if (office_.empty()) {
      ready_ = Shown{path, "", "No preview: " + OfficeMissing() + "."};
      return;
    }
    if (!office_profile_) office_profile_ = platform::PrivateDirectory::Create(kPreviewPrefix);
    if (office_profile_)
      office_run_ =
          StartOfficeToPdf(office_, path, office_profile_->path() + "profile", office_limits_);
    ++renders_;
    if (office_run_ == nullptr) {
      ready_ = Shown{path, "", "No preview: LibreOffice cannot be started."};
      return;
    }
    running_ = key;
    return;
  }
  if (kind == shell::DocumentKind::kPostScript && !StartsLikePostScript(path)) {
    ready_ = Shown{path, "", "No preview: the file is not PostScript."};
    return;
  }
  run_ = StartRender(gs_, path, dpi_, limits_);
  ++renders_;
  if (run_ == nullptr) {
    ready_ = Shown{path, "", "No preview: Ghostscript cannot be started."};
    return;
  }
  running_ = key;
}

void PreviewRenderer::Show(std::string picture, std::string reason) {
  // Must come before the next line moves the picture away, and before running_, which holds the
  // key, is reset.
  cache_[*running_] = picture;
  ready_ = Shown{std::get<0>(*running_), std::move(picture), std::move(reason)};
  run_.reset();
  office_run_.reset();
  running_.reset();
}

void PreviewRenderer::RenderOfficePdf() {
  std::string pdf = OfficePdf(*office_run_);
  if (pdf.empty()) {
    Show("", office_run_->end() == platform::LimitedEnd::kKilledAtLimit
                 ? "No preview: LibreOffice did not convert it " +
                       LimitReached(*office_run_, office_limits_) + "."
                 : "No preview: LibreOffice cannot convert the file.");
    return;
  }
  // office_run_ is kept until Show. While run_ is set, Poll leaves the finished conversion alone
  // and does not start a second render.
  run_ = StartRender(gs_, pdf, dpi_, limits_);
  if (run_ == nullptr) Show("", "No preview: Ghostscript cannot be started.");
}

std::optional<PreviewRenderer::Shown> PreviewRenderer::Poll() {
  if (office_run_ != nullptr && run_ == nullptr && office_run_->Poll()) RenderOfficePdf();
  if (run_ != nullptr && run_->Poll()) {
    std::string picture = RenderedPicture(*run_);
    std::string reason;
    if (picture.empty())
      reason = run_->end() == platform::LimitedEnd::kKilledAtLimit
                   ? "No preview: Ghostscript did not finish " + LimitReached(*run_, limits_) + "."
                   : "No preview: Ghostscript cannot render the file.";
    Show(std::move(picture), std::move(reason));
  }
  // Emptied as it is returned, so the next Poll gives nothing until there is something new.
  return std::exchange(ready_, std::nullopt);
}

}  // namespace preview
