// The check of an order's files before it goes: each file's start, then
// Ghostscript rendering it, several files at once (one Ghostscript per
// processor, at most kMostAtOnce), under the limits. Driven by the caller's
// waits, so that a status window stays alive and Cancel ends it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/limited_program.h"
#include "preview/ghostscript.h"

namespace preview {

inline constexpr int kMostAtOnce = 8;
// A file of more pages is no presentation: it may be a loop that shows
// pages without end, which the time of each page would never stop.
inline constexpr int kMostPages = 100000;

class Preflight {
 public:
  // gs: Ghostscript, empty to check only the files' starts.
  Preflight(std::vector<std::string> paths, std::string gs, platform::ProgramLimits limits,
            int at_once);

  // Starts what may start and takes what ended, waiting at most wait_ms for
  // that; true once every file is checked.
  bool Step(int wait_ms);
  // Ends the running checks; the files not checked stay so.
  void Cancel();

  size_t checked() const { return checked_; }
  size_t total() const { return paths_.size(); }
  const std::vector<std::string>& paths() const { return paths_; }
  const std::vector<FileCheck>& results() const { return results_; }
  // The indexes of the files that failed, in their order.
  std::vector<size_t> Failures() const;

 private:
  struct Running {
    size_t index;
    std::unique_ptr<RunningCheck> check;
  };

  std::vector<std::string> paths_;
  std::string gs_;
  platform::ProgramLimits limits_;
  int at_once_;
  std::vector<FileCheck> results_;
  std::vector<Running> running_;
  size_t next_ = 0;
  size_t checked_ = 0;
};

// A file's check as one line: "name: 3 pages, 0 0 612 792" or "name: reason".
std::string CheckLine(const std::string& name, const FileCheck& check);

}  // namespace preview
