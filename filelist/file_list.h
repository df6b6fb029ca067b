// The presentation files of the current directory with their product mix,
// shown as the rows of the main dialog's list box.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/dialog_helpers.h"
#include "base/messages.h"
#include "base/settings.h"
#include "comms/comm_settings.h"
#include "orderdata/order_values.h"
#include "platform/window.h"

namespace filelist {

// The order's values, as the list's rows hold them.
using orderdata::EstimateMinutes;
using orderdata::kMaxEntries;
using orderdata::kMixNames;
using orderdata::OrderFile;
using orderdata::ProductMix;

struct FileEntry {
  std::string name;
  uint32_t stamp = 0;  // DOS date of the last write in the high half, 0 in the low
  uint64_t size = 0;
  ProductMix mix;
};

inline constexpr int kListBox = 90;

struct FoundFile {
  std::string path;
  uint64_t size = 0;
};

class FileList {
 public:
  FileList(shell::Messenger& messenger, shell::Desktop& desktop, shell::Settings& settings,
           const uint16_t& line_speed)
      : messenger_(messenger), desktop_(desktop), settings_(settings), line_speed_(line_speed) {}

  // The main dialog whose list box shows the rows, and what to call when the
  // selection changes the commands.
  void Attach(platform::WindowHandle dialog, std::function<void()> update_command_states);

  void RefreshFileList(bool rescan, bool redraw);
  int CountSelectedFiles() const;
  std::optional<FoundFile> FirstSelectedFile();
  std::optional<FoundFile> NextSelectedFile();
  std::optional<FoundFile> FirstMarkedFile(ProductMix* mix = nullptr);
  std::optional<FoundFile> NextMarkedFile(ProductMix* mix = nullptr);
  // The files with a mix, in the list's order: what a Send delivers.
  std::vector<OrderFile> MarkedFiles();
  bool HasMix(size_t index) const { return index < entries_.size() && entries_[index].mix.Any(); }
  void ApplyMixToSelected(const ProductMix& mix);
  void GetSelectedMix(ProductMix& mix) const;
  void ClearAllMixes();
  // Marks the listed file of that name with the mix, without a selection;
  // false when no such file is listed.
  bool SetMix(std::string_view name, const ProductMix& mix);
  // Selects the listed file of that name alone, scrolled into view; false
  // when no such file is listed.
  bool SelectFile(std::string_view name);
  // Selects the listed files of those names (and no other), the first
  // scrolled into view; the names that are not listed.
  std::vector<std::string> SelectFiles(const std::vector<std::string>& names);
  // The directory gained or lost files: listed anew, each file that stays
  // keeping its mix and its selection; the names of those that came.
  std::vector<std::string> FollowDirectoryChange();
  // Lists one more file, in the order of the calls (a scan replaces them).
  void AddFile(FileEntry entry) { entries_.push_back(std::move(entry)); }
  // The selected names joined by ", " within room places, ended by ", ..."
  // when the room runs short.
  void SelectedNamesText(std::string& text, int room) const;
  void DeleteSelectedFiles();
  void SaveSelection(bool only_free);
  void RestoreSelection();
  void SelectRows(int first, int count);
  void ScrollRowIntoView(int index);

  const std::vector<FileEntry>& entries() const { return entries_; }

 private:
  void ScanDirectory();
  void AddFileRow(const FileEntry& entry);
  bool IsSelected(int row) const;
  std::string PathOf(const FileEntry& entry) const;
  std::optional<FoundFile> NextFrom(int& cursor, bool marked, ProductMix* mix);
  // The entry of that name; entries_.end() when none is listed.
  std::vector<FileEntry>::iterator Find(std::string_view name);

  shell::Messenger& messenger_;
  shell::Desktop& desktop_;
  shell::Settings& settings_;
  const uint16_t& line_speed_;  // the minutes' speed, as the settings have it now
  // The dialog's list box shows the entries; 0 while none is attached.
  platform::WindowHandle dialog_handle_ = 0;
  platform::Window* Dialog() const {
    return dialog_handle_ == 0 ? nullptr : desktop_.ui.FindWindow(dialog_handle_);
  }
  std::function<void()> update_command_states_;
  std::vector<FileEntry> entries_;
  int selected_cursor_ = -1;
  int marked_cursor_ = -1;
  std::optional<std::vector<std::string>> saved_selection_;
};

}  // namespace filelist
