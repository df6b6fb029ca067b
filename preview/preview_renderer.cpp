/*
 * Draws one file at a time and hands the outcome over through ready_. Request either fills ready_
 * at once, from the cache or with a reason, or starts a run; Poll collects an ended run, caches it
 * and gives ready_ away once. run_ and running_ are set and cleared together, so Poll may use the
 * key whenever there is a run.
 */
#include "preview/preview_renderer.h"

#include <utility>

#include "platform/file_system.h"
#include "preview/ghostscript.h"

namespace preview {

std::optional<PreviewRenderer::Key> PreviewRenderer::KeyOf(const std::string& path) const {
  platform::FileStatus status = platform::StatFile(path);
  if (!status.exists) return std::nullopt;
  // A file written again gets a new size or time and so a new key, and is drawn afresh.
  return Key{path, status.size, status.modified_ns};
}

void PreviewRenderer::Request(const std::string& path) {
  run_.reset();  // an older render ends here
  running_.reset();
  // Dropped as well, so that an outcome not yet fetched cannot appear for the new request.
  ready_.reset();
  if (path.empty()) return;
  std::optional<Key> key = KeyOf(path);
  if (!key) {
    ready_ = Shown{path, "", "The file cannot be read."};
    return;
  }
  // An empty picture in the cache records a failed render, which is not tried again while the file
  // stays the same.
  if (auto cached = cache_.find(*key); cached != cache_.end()) {
    ready_ = Shown{path, cached->second, cached->second.empty() ? "No preview of this file." : ""};
    return;
  }
  if (gs_.empty()) {
    ready_ = Shown{path, "", "No preview: Ghostscript is not installed."};
    return;
  }
  if (!StartsLikePostScript(path)) {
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

std::optional<PreviewRenderer::Shown> PreviewRenderer::Poll() {
  if (run_ != nullptr && run_->Poll()) {
    std::string picture = RenderedPicture(*run_);
    std::string reason;
    if (picture.empty())
      reason = run_->end() == platform::LimitedEnd::kKilledAtLimit
                   ? "No preview: Ghostscript did not finish within " +
                         std::to_string(limits_.seconds) + " s of processor time."
                   : "No preview: Ghostscript cannot render the file.";
    // Copied into the cache before the move below empties picture.
    cache_[*running_] = picture;
    ready_ = Shown{std::get<0>(*running_), std::move(picture), std::move(reason)};
    run_.reset();
    running_.reset();
  }
  return std::exchange(ready_, std::nullopt);
}

}  // namespace preview
