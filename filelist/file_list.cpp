/*
 * Keeps the files of the current directory together with the product mix set on each, and shows
 * them in the list box. ScanDirectory fills entries_, and RefreshFileList draws one row per entry
 * in the same order, so a row number is also an index into entries_; the selection itself lives in
 * the list box. A redraw selects the first row and a scan drops the mixes, so code that must keep
 * either saves it by name before and puts it back after. Without a dialog a scan still works, and
 * nothing counts as selected.
 */
#include "filelist/file_list.h"

#include <algorithm>
#include <cstdio>

#include "base/date_time_format.h"
#include "base/document_kind.h"
#include "base/paths.h"
#include "base/text_helpers.h"
#include "platform/directory.h"
#include "platform/file_system.h"
#include "resources/string_table.h"

namespace filelist {
namespace {

const std::vector<int> kTabStops = {82, 112, 152};

// Packs a date as DOS does: years since 1980 from bit 9, the month from bit 5, the day below. It
// sits in the upper half of the stamp, so stamps compare by date. 2024-03-15 gives 44 << 9 | 3 <<
// 5 | 15 = 22639 before the last shift. The clamp keeps the year within seven bits, 0 to 127.
uint32_t DosStamp(int year, int month, int day) {
  year = std::clamp(year, 1980, 2107);
  uint32_t date = static_cast<uint32_t>(((year - 1980) << 9) | (month << 5) | day);
  return date << 16;
}

std::string FormatRow(const std::string& format, const std::string& name, char marker,
                      const std::string& date, uint32_t minutes) {
  // Measures first, without a buffer; the second call writes into a string one longer for the
  // closing zero, which pop_back takes off. The format must take a string, a character, a string
  // and an unsigned number, in that order.
  int length =
      std::snprintf(nullptr, 0, format.c_str(), name.c_str(), marker, date.c_str(), minutes);
  if (length < 0) return name;
  std::string row(static_cast<size_t>(length) + 1, '\0');
  std::snprintf(row.data(), row.size(), format.c_str(), name.c_str(), marker, date.c_str(),
                minutes);
  row.pop_back();
  return row;
}

constexpr size_t kRowLength = 123;

}  // namespace

void FileList::Attach(platform::WindowHandle dialog, std::function<void()> update_command_states) {
  dialog_handle_ = dialog;
  update_command_states_ = std::move(update_command_states);
}

void FileList::ScanDirectory() {
  // Cleared before the listing, so a directory that cannot be read leaves an empty list rather
  // than the old files.
  entries_.clear();
  std::string directory = settings_.current_directory;
  shell::EnsureTrailingBackslash(directory);
  // Files that come or go while the list shows them are told.
  if (desktop_.main_window != 0) desktop_.ui.WatchDirectory(desktop_.main_window, directory);
  auto found = platform::ListDirectory(directory);
  if (!found) return;
  // Directory order is arbitrary; the first 150 taken are those of a name-sorted
  // search so that the same files stay listed from one scan to the next.
  std::sort(found->begin(), found->end(),
            [](const auto& a, const auto& b) { return a.name < b.name; });
  for (const platform::DirectoryEntry& file : *found) {
    if (!file.is_regular_file || !shell::ListsFile(settings_, file.name)) continue;
    // Tested after the filter and before the insertion: exactly kMaxEntries files give no warning,
    // one more gives it.
    if (entries_.size() == kMaxEntries) {
      messenger_.ShowWarning(desktop_.main_window, resources::kTextTooManyFiles);
      break;
    }
    entries_.push_back(FileEntry{file.name, DosStamp(file.year, file.month, file.day), file.size});
  }
  std::sort(entries_.begin(), entries_.end(), [](const FileEntry& a, const FileEntry& b) {
    // Oldest first; the stamp holds just the day, so files of one day stand by name.
    if (a.stamp != b.stamp) return a.stamp < b.stamp;
    return a.name < b.name;
  });
}

void FileList::AddFileRow(const FileEntry& entry) {
  // Not tested for null here: RefreshFileList returns before it gets to the rows when there is no
  // dialog.
  platform::Window* dialog = Dialog();
  char marker = entry.mix.Any() ? '*' : ' ';
  uint32_t date = entry.stamp >> 16;
  std::string date_text = shell::FormatShortDate(settings_.intl.short_date, (date >> 5) & 0x0f,
                                                 date & 0x1f, static_cast<int>(date >> 9) + 1980);
  uint32_t minutes = EstimateMinutes(entry.size, line_speed_);
  unsigned format_id =
      minutes == 1 ? resources::kTextFileRowMinute : resources::kTextFileRowMinutes;
  const std::string& format = settings_.texts.Text(format_id);
  // The list cuts a name its column cannot show (and shows it whole where the
  // pointer rests); only a name too long for the row itself is cut here, so
  // that the mark, the date and the minutes stay in it.
  size_t room = kRowLength - std::min(kRowLength, shell::CharacterCount(FormatRow(
                                                      format, "", marker, date_text, minutes)));
  // A document goes as the PostScript made of it, whose size (and time on
  // the line) is known only once it is made.
  std::string name = shell::NeedsConversion(entry.name)
                         ? entry.name + " (to PostScript, time estimated)"
                         : entry.name;
  // If the row takes 40 characters with an empty name, 123 - 40 = 83 are left for the name.
  std::string row = FormatRow(format, shell::CutToCapacity(name, room), marker, date_text, minutes);
  dialog->ListAdd(kListBox, shell::CutToCapacity(row, kRowLength));
}

// A rescan makes fresh entries without mixes; without one the entries keep theirs. A redraw does
// not keep the selection: the first row ends up selected, with the focus on the list box. Callers
// that need the old selection use SaveSelection and RestoreSelection around it.
void FileList::RefreshFileList(bool rescan, bool redraw) {
  platform::Window* dialog = Dialog();
  bool was_enabled = dialog != nullptr && dialog->IsEnabled(kListBox);
  if (rescan) ScanDirectory();
  if (!redraw || dialog == nullptr) return;
  dialog->SetTabStops(kListBox, kTabStops);
  if (!was_enabled && !entries_.empty()) dialog->Enable(kListBox, true);
  dialog->ListSetRedraw(kListBox, false);
  dialog->ListClear(kListBox);
  for (const FileEntry& entry : entries_) AddFileRow(entry);
  if (!entries_.empty()) {
    SelectRows(0, 1);
    dialog->ListSetCaret(kListBox, 0);
  }
  dialog->ListSetRedraw(kListBox, true);
  if (entries_.empty() && was_enabled) dialog->Enable(kListBox, false);
  // A refill can leave no selection (an empty list): the commands follow it.
  if (update_command_states_) update_command_states_();
}

bool FileList::IsSelected(int row) const {
  platform::Window* dialog = Dialog();
  return dialog != nullptr && dialog->ListIsSelected(kListBox, row);
}

int FileList::CountSelectedFiles() const {
  int count = 0;
  for (int row = 0; row < static_cast<int>(entries_.size()); ++row) count += IsSelected(row);
  return count;
}

std::string FileList::PathOf(const FileEntry& entry) const {
  std::string path = settings_.current_directory;
  shell::EnsureTrailingBackslash(path);
  return path + entry.name;
}

// Moves the cursor to the next entry that has a mix (marked) or is selected in the list box, so a
// walk begins at -1. At the end the cursor is parked at the size, and further calls keep giving
// nullopt. mix may be null and is written on a hit alone. The cursor is an index: a scan in the
// middle of a walk could put it on another file.
std::optional<FoundFile> FileList::NextFrom(int& cursor, bool marked, ProductMix* mix) {
  while (++cursor < static_cast<int>(entries_.size())) {
    const FileEntry& entry = entries_[static_cast<size_t>(cursor)];
    if (marked ? !entry.mix.Any() : !IsSelected(cursor)) continue;
    if (mix != nullptr) *mix = entry.mix;
    return FoundFile{PathOf(entry), entry.size};
  }
  cursor = static_cast<int>(entries_.size());
  return std::nullopt;
}

// The selected and the marked walk have a cursor each, so one may run inside the other; two walks
// of the same kind would disturb each other.
std::optional<FoundFile> FileList::FirstSelectedFile() {
  selected_cursor_ = -1;
  return NextSelectedFile();
}
std::optional<FoundFile> FileList::NextSelectedFile() {
  return NextFrom(selected_cursor_, false, nullptr);
}
std::optional<FoundFile> FileList::FirstMarkedFile(ProductMix* mix) {
  marked_cursor_ = -1;
  return NextMarkedFile(mix);
}
std::optional<FoundFile> FileList::NextMarkedFile(ProductMix* mix) {
  return NextFrom(marked_cursor_, true, mix);
}

std::vector<OrderFile> FileList::MarkedFiles() {
  std::vector<OrderFile> files;
  ProductMix mix;
  for (auto file = FirstMarkedFile(&mix); file; file = NextMarkedFile(&mix))
    files.push_back({file->path, file->size, mix});
  return files;
}

void FileList::ApplyMixToSelected(const ProductMix& mix) {
  platform::Window* dialog = Dialog();
  for (size_t row = 0; row < entries_.size(); ++row)
    if (IsSelected(static_cast<int>(row))) entries_[row].mix = mix;
  if (dialog == nullptr) return;
  // The refill starts the list afresh and selects its first row, so the top row is noted before it
  // and set again after it; the last call then clears the selection.
  int top = dialog->ListTopIndex(kListBox);
  RefreshFileList(false, true);
  dialog->ListSetTopIndex(kListBox, top);
  dialog->ListSetSelected(kListBox, -1, false);
}

// With several files selected, the mix of the topmost is taken; with none, mix stays as the caller
// had it.
void FileList::GetSelectedMix(ProductMix& mix) const {
  for (size_t row = 0; row < entries_.size(); ++row)
    if (IsSelected(static_cast<int>(row))) {
      mix = entries_[row].mix;
      return;
    }
}

void FileList::ClearAllMixes() {
  for (FileEntry& entry : entries_) entry.mix = ProductMix{};
  RefreshFileList(false, true);
}

std::vector<FileEntry>::iterator FileList::Find(std::string_view name) {
  return std::find_if(entries_.begin(), entries_.end(),
                      [name](const FileEntry& entry) { return entry.name == name; });
}

bool FileList::SetMix(std::string_view name, const ProductMix& mix) {
  auto entry = Find(name);
  if (entry == entries_.end()) return false;
  entry->mix = mix;
  RefreshFileList(false, true);
  return true;
}

bool FileList::SelectFile(std::string_view name) {
  auto entry = Find(name);
  if (entry == entries_.end()) return false;
  int row = static_cast<int>(entry - entries_.begin());
  SelectRows(row, 1);
  ScrollRowIntoView(row);
  return true;
}

std::vector<std::string> FileList::SelectFiles(const std::vector<std::string>& names) {
  std::vector<std::string> unlisted;
  std::vector<std::string> listed;
  for (const std::string& name : names)
    (Find(name) == entries_.end() ? unlisted : listed).push_back(name);
  // RestoreSelection does the selecting, so a selection saved earlier is replaced. When no name is
  // listed, the current selection stays.
  if (!listed.empty()) {
    saved_selection_ = std::move(listed);
    RestoreSelection();
  }
  return unlisted;
}

std::vector<std::string> FileList::FollowDirectoryChange() {
  std::vector<std::pair<std::string, ProductMix>> mixes;
  std::vector<std::string> listed;
  for (const FileEntry& entry : entries_) {
    listed.push_back(entry.name);
    if (entry.mix.Any()) mixes.emplace_back(entry.name, entry.mix);
  }
  // Saved before the scan, because the selection is known by row and the scan may put other files
  // on those rows.
  SaveSelection(false);
  ScanDirectory();
  // Put back before the redraw, so that the rows are drawn with their marks. A file that is gone
  // loses its mix.
  for (const auto& [name, mix] : mixes)
    if (auto entry = Find(name); entry != entries_.end()) entry->mix = mix;
  RefreshFileList(false, true);
  RestoreSelection();
  std::vector<std::string> arrived;
  // Arrived means newly listed: when a file leaves a directory that is over the limit, one cut off
  // before can take its place and is reported too.
  for (const FileEntry& entry : entries_)
    if (std::find(listed.begin(), listed.end(), entry.name) == listed.end())
      arrived.push_back(entry.name);
  return arrived;
}

void FileList::SelectedNamesText(std::string& text, int room) const {
  bool first = true;
  for (size_t row = 0; row < entries_.size(); ++row) {
    if (!IsSelected(static_cast<int>(row))) continue;
    if (!first) {
      // room is a soft limit, tested before the second and later names. From 384, a first name of
      // 370 bytes leaves 14, so the next becomes ", ..."; one of 300 leaves 84, and the next goes
      // in whole whatever its length.
      if (room < 20) {
        text += ", ...";
        return;
      }
      text += ", ";
      room -= 2;
    }
    first = false;
    text += entries_[row].name;
    room -= static_cast<int>(entries_[row].name.size());
  }
}

void FileList::DeleteSelectedFiles() {
  if (CountSelectedFiles() == 0) return;  // nothing to ask about
  std::string names;
  SelectedNamesText(names, 384);
  // To the Trash, as the file manager deletes, where every file can go
  // there; for good, as asked, where one cannot.
  bool to_trash = true;
  for (auto file = FirstSelectedFile(); file && to_trash; file = NextSelectedFile())
    to_trash = platform::CanMoveToTrash(file->path);
  if (messenger_.AskOkCancel(
          0, to_trash ? resources::kTextAskTrashFiles : resources::kTextAskDeleteFiles,
          resources::kTextDeleteEntryCaption, 2, names) != platform::kIdOk)
    return;
  bool previous_cursor = desktop_.ui.SetWaitCursor(true);
  // A new walk from the top, since the one above may have stopped at a file that cannot go to the
  // Trash. A failure is told and the walk goes on; the rescan waits until it is over, as the
  // cursor counts on entries_ standing still.
  for (auto file = FirstSelectedFile(); file; file = NextSelectedFile())
    if (!(to_trash ? platform::MoveToTrash(file->path) : platform::DeleteFile(file->path)))
      messenger_.ShowWarning(0, resources::kTextCannotFind, file->path);
  RefreshFileList(true, true);
  desktop_.ui.SetWaitCursor(previous_cursor);
}

// With only_free, drops a saved selection without taking a new one. An empty selection is saved as
// an empty list, which is not the same as none: RestoreSelection then clears the row a refill has
// selected.
void FileList::SaveSelection(bool only_free) {
  saved_selection_.reset();
  if (only_free) return;
  std::vector<std::string> names;
  for (size_t row = 0; row < entries_.size(); ++row)
    if (IsSelected(static_cast<int>(row))) names.push_back(entries_[row].name);
  saved_selection_ = std::move(names);
}

void FileList::RestoreSelection() {
  platform::Window* dialog = Dialog();
  if (!saved_selection_ || dialog == nullptr) return;
  dialog->ListSetRedraw(kListBox, false);
  dialog->ListSetSelected(kListBox, -1, false);
  int count = static_cast<int>(entries_.size());
  // The count stands for no row found; saved names that are no longer listed are passed over.
  int smallest = count;
  for (const std::string& name : *saved_selection_) {
    for (int row = 0; row < count; ++row) {
      if (entries_[static_cast<size_t>(row)].name != name) continue;
      dialog->ListSetSelected(kListBox, row, true);
      smallest = std::min(smallest, row);
      break;
    }
  }
  ScrollRowIntoView(smallest);
  if (smallest < count) {
    dialog->ListSetSelected(kListBox, smallest, true);
    dialog->ListSetCaret(kListBox, smallest);
  }
  dialog->ListSetRedraw(kListBox, true);
  // Used up: another RestoreSelection does nothing until a selection is saved again.
  saved_selection_.reset();
  if (update_command_states_) update_command_states_();
}

// Clears the old selection and takes the focus to the list box. The rows must exist; callers see
// to that with a test for an empty list or a Find.
void FileList::SelectRows(int first, int count) {
  platform::Window* dialog = Dialog();
  if (dialog == nullptr) return;
  dialog->ListSetRedraw(kListBox, false);
  dialog->ListSetSelected(kListBox, -1, false);
  for (int row = first; row < first + count; ++row) dialog->ListSetSelected(kListBox, row, true);
  dialog->ListSetSelected(kListBox, first, true);
  dialog->ListSetRedraw(kListBox, true);
  if (update_command_states_) update_command_states_();
  dialog->SetFocus(kListBox);
}

void FileList::ScrollRowIntoView(int index) {
  platform::Window* dialog = Dialog();
  if (dialog == nullptr) return;
  int visible = std::max(1, dialog->ListVisibleRows(kListBox));
  int count = static_cast<int>(entries_.size());
  // When the rows all fit, index does not matter and the list starts at its first row.
  if (count <= visible)
    dialog->ListSetTopIndex(kListBox, 0);
  else if (index + visible > count)
    dialog->ListSetTopIndex(kListBox, count - visible + 1);
  else
    dialog->ListSetTopIndex(kListBox, index);
}

}  // namespace filelist
