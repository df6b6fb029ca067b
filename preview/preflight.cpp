/*
 * Checks a list of files with a bounded number of Ghostscript runs side by side, moved on by
 * calling Step until it returns true. Step hands out files in order, settles at once those that
 * need no run, and then polls the others. Runs end in any order, so each carries the index under
 * which its result is stored.
 */
#include "preview/preflight.h"

#include <algorithm>

namespace preview {

// at_once is held between 1 and kMostAtOnce; with 0 no file would ever be started. results_ takes
// its size from paths_, so paths_ must stay declared before it.
Preflight::Preflight(std::vector<std::string> paths, std::string gs, platform::ProgramLimits limits,
                     int at_once)
    : paths_(std::move(paths)),
      gs_(std::move(gs)),
      limits_(limits),
      at_once_(std::clamp(at_once, 1, kMostAtOnce)),
      results_(paths_.size()) {}

bool Preflight::Step(int wait_ms) {
  // Files that fail at their start need no Ghostscript; the others wait
  // for a free place.
  while (next_ < paths_.size() && static_cast<int>(running_.size()) < at_once_) {
    size_t index = next_++;
    results_[index] = CheckStart(paths_[index]);
    if (results_[index].verdict != FileCheck::Verdict::kGood || gs_.empty()) {
      ++checked_;
      continue;
    }
    auto check = StartCheck(gs_, paths_[index], limits_);
    if (check == nullptr) {
      results_[index] = {FileCheck::Verdict::kFailed, "Ghostscript cannot be started"};
      ++checked_;
      continue;
    }
    running_.push_back({index, std::move(check)});
  }
  // After Cancel this returns false if files were left unchecked, so a caller must not wait for
  // true.
  if (running_.empty()) return checked_ == paths_.size();
  // Whichever ends first frees its place at once: the runs are looked at
  // in short waits on the oldest.
  constexpr int kLookMs = 5;
  // A wait_ms of 0 looks once without waiting; 12 waits up to 5, 5 and 2 ms, with a look after
  // each.
  for (int waited = 0;; waited += kLookMs) {
    bool ended = false;
    for (auto it = running_.begin(); it != running_.end();) {
      platform::LimitedProgram& run = *it->check->run;
      // Only a run still going is stopped for its pages; one that has ended goes to CheckResult.
      bool too_long = !run.Poll() && it->check->seen->pages > kMostPages;
      if (run.end() == platform::LimitedEnd::kRunning && !too_long) {
        ++it;
        continue;
      }
      if (too_long) {
        run.Kill();
        results_[it->index] = {FileCheck::Verdict::kTooManyPages,
                               "it has more than " + std::to_string(kMostPages) + " pages"};
      } else {
        results_[it->index] = CheckResult(*it->check, limits_);
      }
      ++checked_;
      it = running_.erase(it);
      ended = true;
    }
    if (ended || waited >= wait_ms) break;
    running_.front().check->run->Wait(std::min(kLookMs, wait_ms - waited));
  }
  return checked_ == paths_.size();
}

void Preflight::Cancel() {
  running_.clear();  // each run ends with its object
  // Nothing is left to hand out, so a later Step starts no run.
  next_ = paths_.size();
}

// Files not checked still hold the default kGood and are not listed; compare checked() with
// total() after a Cancel.
std::vector<size_t> Preflight::Failures() const {
  std::vector<size_t> failures;
  for (size_t k = 0; k < results_.size(); ++k)
    if (results_[k].verdict != FileCheck::Verdict::kGood) failures.push_back(k);
  return failures;
}

std::string CheckLine(const std::string& name, const FileCheck& check) {
  if (check.verdict != FileCheck::Verdict::kGood) return name + ": " + check.reason;
  // No pages with kGood means Ghostscript did not run, as CheckResult turns an empty run into
  // kNoPage.
  if (check.pages == 0) return name + ": starts as PostScript (not rendered)";
  return name + ": " + std::to_string(check.pages) + (check.pages == 1 ? " page" : " pages") +
         ", bounding box " + check.bounding_box;
}

}  // namespace preview
