/*
 * Lets the customer change the current directory and the kind of files listed. In the directory
 * dialog, state.work_directory is where the list stands, while typed_path_pending tells that the
 * path field holds text not yet validated; OK and Open settle such text through ValidateTypedPath
 * before they act. The settings take the new directory just before the dialog ends with 1, so
 * Cancel leaves them as they were. The file type dialog writes a changed choice to the settings
 * and then has the file list scan again with its selection kept.
 */
#include "filelist/directory_dialogs.h"

#include "platform/directory.h"
#include "platform/file_system.h"
#include "resources/control_ids.h"
#include "resources/string_table.h"
#include "base/field_list.h"
#include "base/paths.h"

namespace filelist {
namespace {

using platform::Message;
using platform::MessageKind;
using platform::Window;
using Row = SwitchDirectoryState::Row;
using RowKind = SwitchDirectoryState::RowKind;

using namespace resources;  // the control ids
constexpr int kOpen = kSwitchOpen;
constexpr int kPathField = kSwitchPathField;
constexpr int kDirectoryList = kSwitchDirectoryList;
constexpr int kOk = kSwitchOk;
constexpr int kCancel = platform::kIdCancel;

void ShowWorkPath(SwitchDirectoryState& state, Window& dialog, const std::string& path) {
  // The flag is up during SetText, so that a kEditChange raised by it is not taken for typing by
  // DPROCSWITCHDIR.
  state.writing_field = true;
  dialog.SetText(kPathField, path);
  state.writing_field = false;
}

bool ListInto(const shell::Settings& settings, SwitchDirectoryState& state, Window& dialog,
              const std::string& directory) {
  auto entries = platform::ListDirectory(directory);
  // An unreadable directory is found out before anything is cleared, so the old rows stay in the
  // list.
  if (!entries) return false;
  dialog.ListClear(kDirectoryList);
  state.rows.clear();
  auto add = [&](const std::string& text, Row row) {
    // The text of a row is its key, and the first row with a text wins. A directory x gives "[x]";
    // a file that is itself named "[x]" comes later and is left out of the map and the list alike.
    if (state.rows.emplace(text, row).second) dialog.ListAdd(kDirectoryList, text);
  };
  for (const platform::Drive& drive : platform::PickableDrives())
    add("[-" + drive.root + "-]", Row{RowKind::kDrive, drive.root});
  if (directory != "/") add("[..]", Row{RowKind::kDirectory, ".."});
  for (const auto& entry : *entries)
    if (entry.is_directory) add("[" + entry.name + "]", Row{RowKind::kDirectory, entry.name});
  for (const auto& entry : *entries)
    if (entry.is_regular_file && shell::ListsFile(settings, entry.name))
      add(entry.name, Row{RowKind::kFile, entry.name});
  return true;
}

// Returns 1 with the list, the field and work_directory on the new directory and nothing pending.
// Returns 0 after listing the old work_directory again and putting it back in the field. The
// directory is a copy, so the closing slash added here does not reach the caller's string.
int FillDirectoryList(FileListContext& context, SwitchDirectoryState& state, Window& dialog,
                      std::string directory) {
  shell::EnsureTrailingBackslash(directory);
  dialog.ListSetRedraw(kDirectoryList, false);
  if (ListInto(context.settings, state, dialog, directory)) {
    dialog.ListSetRedraw(kDirectoryList, true);
    state.typed_path_pending = false;
    ShowWorkPath(state, dialog, directory);
    state.work_directory = directory;
    return 1;
  }
  ListInto(context.settings, state, dialog, state.work_directory);
  dialog.ListSetRedraw(kDirectoryList, true);
  ShowWorkPath(state, dialog, state.work_directory);
  return 0;
}

void SetOpenEnabled(Window& dialog, bool enable) {
  if (dialog.IsEnabled(kOpen) == enable) return;
  // Focus leaves the Open button before it is disabled; otherwise the keyboard would stay on a
  // control that cannot take it.
  if (!enable && dialog.FocusedControl() == kOpen) dialog.SetFocus(kDirectoryList);
  dialog.Enable(kOpen, enable);
  dialog.SetButtonDefaultStyle(kOpen, enable);
  dialog.SetButtonDefaultStyle(kOk, !enable);
  dialog.SetDefaultButton(enable ? kOpen : kOk);
}

// Null when nothing is selected. The pointer leads into state.rows and dies with the next
// successful ListInto, so take what is needed from it before refilling the list.
const Row* SelectedRow(const SwitchDirectoryState& state, Window& dialog) {
  for (int index = 0; index < dialog.ListCount(kDirectoryList); ++index) {
    if (!dialog.ListIsSelected(kDirectoryList, index)) continue;
    auto it = state.rows.find(dialog.ListText(kDirectoryList, index));
    return it == state.rows.end() ? nullptr : &it->second;
  }
  return nullptr;
}

bool IsPlace(const Row* row) { return row != nullptr && row->kind != RowKind::kFile; }

// With work_directory "/srv/jobs/", the row "art" gives "/srv/jobs/art/" and ".." gives
// "/srv/jobs/../", which OpenSelected passes through CanonicalizePath. A drive's root stands
// alone.
std::string RowPath(const SwitchDirectoryState& state, const Row& row) {
  return row.kind == RowKind::kDrive ? row.target : state.work_directory + row.target + "/";
}

// A point names a file here, but directory names with points are common on
// this platform: only a last component with a point that is no existing
// directory counts as a file name.
bool NamesAFile(const std::string& path) {
  // The path must come with its closing slash, which is cut here so that "/srv/plan.ps/" leaves
  // "plan.ps" as the last component.
  std::string without_slash = path.substr(0, path.size() - 1);
  return shell::FileNamePart(without_slash).find('.') != std::string_view::npos &&
         !platform::IsDirectory(path);
}

int ValidateTypedPath(FileListContext& context, SwitchDirectoryState& state, Window& dialog) {
  // With nothing typed, work_directory stands unchecked; a caller that wants the field read
  // regardless sets the flag first.
  if (!state.typed_path_pending) return 1;
  std::string typed = dialog.GetText(kPathField, shell::kPathSize);
  shell::EnsureTrailingBackslash(typed);
  std::string path = typed;
  shell::CanonicalizePath(path);
  if (!path.empty() && NamesAFile(path)) {
    context.messenger.ShowWarning(dialog.handle(), resources::kTextCannotOpenFileName);
    dialog.SetFocus(kPathField);
    return 0;
  }
  if (path.empty() || !shell::IsWritableDirectory(path)) {
    // The wildcard test chooses between two messages. It runs after the path has failed, so a
    // writable directory with such a character in its name is not refused for it.
    if (typed.find_first_of("*?") != std::string::npos)
      context.messenger.ShowWarning(dialog.handle(), resources::kTextIllegalDirectoryCharacter);
    else
      context.messenger.ShowWarning(dialog.handle(), resources::kTextNoSuchDirectory,
                                    path.empty() ? typed : path);
    return 0;
  }
  state.work_directory = path;
  ShowWorkPath(state, dialog, path);
  FillDirectoryList(context, state, dialog, path);
  return 1;
}

void OpenSelected(FileListContext& context, SwitchDirectoryState& state, Window& dialog,
                  bool from_control) {
  // Typed text goes before the selected row. A command that did not come from a control acts as OK
  // and may end the dialog; one that did only validates, then moves the focus to OK or back to the
  // field.
  if (state.typed_path_pending) {
    if (!from_control) {
      DPROCSWITCHDIR(context, state, dialog, Message{MessageKind::kCommand, kOk});
      return;
    }
    if (ValidateTypedPath(context, state, dialog))
      dialog.SetFocus(kOk);
    else
      shell::FocusField(dialog, kPathField);
    return;
  }
  const Row* row = SelectedRow(state, dialog);
  if (!IsPlace(row)) return;
  // The path is copied out here because FillDirectoryList clears the rows that row points into.
  std::string directory = RowPath(state, *row);
  shell::CanonicalizePath(directory);
  if (!directory.empty()) FillDirectoryList(context, state, dialog, directory);
  dialog.SetFocus(kOk);
}

}  // namespace

intptr_t DPROCSWITCHDIR(FileListContext& context, SwitchDirectoryState& state, Window& dialog,
                        const Message& message) {
  if (message.kind == MessageKind::kInitDialog) {
    shell::CentreDialog(context.desktop, dialog);
    state.typed_path_pending = false;
    state.work_directory = context.settings.current_directory;
    FillDirectoryList(context, state, dialog, state.work_directory);
    dialog.SetFocus(kOk);
    return 0;
  }
  if (message.kind != MessageKind::kCommand) return 0;
  switch (message.id) {
    case kOk: {
      bool was_pending = state.typed_path_pending;
      // Makes ValidateTypedPath read the field even when nothing was typed; its early return would
      // otherwise accept a directory that has been removed since it was listed. The focus goes
      // back to the field on failure only where typed text was pending before.
      state.typed_path_pending = true;
      if (ValidateTypedPath(context, state, dialog)) {
        context.settings.current_directory = state.work_directory;
        dialog.End(1);
      } else if (was_pending) {
        shell::FocusField(dialog, kPathField);
      }
      return 1;
    }
    case kCancel:
      dialog.End(0);
      return 1;
    case kPathField:
      if (message.notification == platform::kEditSetFocus) SetOpenEnabled(dialog, true);
      if (message.notification == platform::kEditChange && !state.writing_field) {
        dialog.ListSetSelected(kDirectoryList, -1, false);
        std::string typed = dialog.GetText(kPathField, shell::kPathSize);
        shell::EnsureTrailingBackslash(typed);
        // Both sides end in a slash, so "/srv/jobs" typed in "/srv/jobs/" is no change. Once set,
        // the flag stays up while the customer types on, even back to the old path.
        if (!state.typed_path_pending && typed != state.work_directory) {
          state.typed_path_pending = true;
          SetOpenEnabled(dialog, true);
        }
      }
      return 1;
    case kDirectoryList: {
      const Row* row = SelectedRow(state, dialog);
      if (message.notification == platform::kListSelectionChange && row != nullptr) {
        if (IsPlace(row)) {
          ShowWorkPath(state, dialog, RowPath(state, *row));
          state.typed_path_pending = false;
        } else {
          ShowWorkPath(state, dialog, state.work_directory);
        }
        SetOpenEnabled(dialog, IsPlace(row));
      } else if (message.notification == platform::kListDoubleClick) {
        // Cleared first, or OpenSelected would validate the field's text instead of opening the
        // row that was clicked.
        state.typed_path_pending = false;
        OpenSelected(context, state, dialog, true);
      } else if (message.notification == platform::kListSetFocus) {
        SetOpenEnabled(dialog, IsPlace(row));
      }
      return 1;
    }
    case kOpen:
      OpenSelected(context, state, dialog, message.from_control);
      return 1;
    case resources::kSwitchBrowse:
      // The desktop's chooser: a directory chosen there is taken as typed.
      if (auto chosen = context.desktop.ui.ChooseDirectory(dialog.handle(), "Switch Directory",
                                                           state.work_directory)) {
        dialog.SetText(kPathField, *chosen);
        // Set by hand because the kPathField case does so only for a path other than
        // work_directory, and without it ValidateTypedPath would not read the field.
        state.typed_path_pending = true;
        if (ValidateTypedPath(context, state, dialog)) {
          context.settings.current_directory = state.work_directory;
          dialog.End(1);
        }
      }
      return 1;
    default:
      return 0;
  }
}

intptr_t DPROCSWITCHFILETYPE(FileListContext& context, Window& dialog, const Message& message) {
  shell::Settings& settings = context.settings;
  auto choose = [&dialog](int id) {
    for (int radio : {kPostScriptRadio, kDocumentsRadio, kAllFilesRadio})
      dialog.SetChecked(radio, id == radio);
    dialog.Enable(kExtensionField, id != kAllFilesRadio);
  };
  if (message.kind == MessageKind::kInitDialog) {
    shell::CentreDialog(context.desktop, dialog);
    // Show all files outranks show documents when both are set.
    int checked = settings.show_all_files   ? kAllFilesRadio
                  : settings.show_documents ? kDocumentsRadio
                                            : kPostScriptRadio;
    dialog.SetTextLimit(kExtensionField, 3);
    dialog.SetText(kExtensionField, settings.postscript_extension);
    choose(checked);
    dialog.SetFocus(checked);
    return 0;
  }
  if (message.kind != MessageKind::kCommand) return 0;
  switch (message.id) {
    case kPostScriptRadio:
    case kDocumentsRadio:
    case kAllFilesRadio:
      choose(message.id);
      return 1;
    case platform::kIdOk: {
      bool all = dialog.IsChecked(kAllFilesRadio);
      bool documents = dialog.IsChecked(kDocumentsRadio);
      std::string extension = dialog.GetText(kExtensionField, 4);
      if (all != settings.show_all_files || documents != settings.show_documents ||
          extension != settings.postscript_extension) {
        settings.show_all_files = all;
        settings.show_documents = documents;
        settings.postscript_extension = extension;
        // The stored list holds the kind, then the extension: documents with "ps" give "2" and
        // "ps".
        std::string value = shell::StoredFieldList({all         ? "1"
                                                    : documents ? "2"
                                                                : "0",
                                                    extension},
                                                   80);
        settings.extension = value;
        settings.Write(shell::kKeyExtension, value);
        // The refill selects the first row by itself, so the selected names are saved before it
        // and selected again after it.
        context.files.SaveSelection(false);
        context.files.RefreshFileList(true, true);
        context.files.RestoreSelection();
      }
      dialog.End(1);
      return 1;
    }
    case platform::kIdCancel:
      // Ends with the same result as OK; RunSwitchFileTypeDialog does not look at it.
      dialog.End(1);
      return 1;
    default:
      return 0;
  }
}

intptr_t RunSwitchDirectoryDialog(FileListContext& context) {
  SwitchDirectoryState state;
  return shell::RunModalDialog(context.desktop, "DLG_SWITCH",
                               [&](Window& dialog, const Message& message) {
                                 return DPROCSWITCHDIR(context, state, dialog, message);
                               });
}

void RunSwitchFileTypeDialog(FileListContext& context) {
  shell::RunModalDialog(context.desktop, "DLG_FILETYPE",
                        [&](Window& dialog, const Message& message) {
                          return DPROCSWITCHFILETYPE(context, dialog, message);
                        });
}

}  // namespace filelist
