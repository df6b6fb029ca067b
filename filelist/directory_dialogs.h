// The Switch Directory and Switch File Type dialogs of the File menu.
#pragma once

#include <map>
#include <string>

#include "filelist/file_list.h"
#include "platform/window.h"

namespace filelist {

struct FileListContext {
  shell::Messenger& messenger;
  shell::Desktop& desktop;
  shell::Settings& settings;
  FileList& files;
};

// The state of one run of the Switch Directory dialog.
struct SwitchDirectoryState {
  enum class RowKind { kDrive, kDirectory, kFile };
  struct Row {
    RowKind kind;
    std::string target;  // a drive's root, or a directory's name ("..": the parent)
  };
  std::string work_directory;
  bool typed_path_pending = false;
  bool writing_field = false;
  std::map<std::string, Row> rows;
};

// Result 1 when CurrentDirectory was set, 0 on Cancel.
intptr_t DPROCSWITCHDIR(FileListContext& context, SwitchDirectoryState& state,
                        platform::Window& dialog, const platform::Message& message);
intptr_t DPROCSWITCHFILETYPE(FileListContext& context, platform::Window& dialog,
                             const platform::Message& message);

// Runs the dialogs as the menu commands do.
intptr_t RunSwitchDirectoryDialog(FileListContext& context);
void RunSwitchFileTypeDialog(FileListContext& context);

}  // namespace filelist
