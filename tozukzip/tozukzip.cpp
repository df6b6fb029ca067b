/*
 * Packs an order's files by running an external archiver, and makes the result appear under its
 * final name only as the last step. Run drives everything through the Services callbacks, so the
 * same sequence works on the real system or on substitutes. The name helpers derive the temporary
 * archive, the input pattern and the program's directory from the two paths Run is given. A failed
 * run still ends in a rename, but of an empty file, so the outcome is told by the archive itself
 * and not by the exit status.
 */
#include "tozukzip/tozukzip.h"

#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/path_parts.h"

namespace tozukzip {
namespace {

constexpr const char* kArchiver = "pkzip";

const char kOutputError[] =
    "\nAn error has occurred creating the output file."
    "\nToZUK stops waiting for the archive and sends nothing."
    "\nPlease check that the temporary directory ($TMPDIR, or /tmp)"
    "\nhas room, or turn compression off, and try again.\n";

const char kCompressionFailed[] =
    "\nPKZIP has failed.  Please note any error messages above,"
    "\ncorrect the error if possible, and try again."
    "\nIf the error cannot be corrected, please turn compression"
    "\noff and try again.\n";

const char* StartFailureText(platform::RunOutcome outcome) {
  switch (outcome) {
    case platform::RunOutcome::kNotFound:
      return "\nERROR: the PKZIP program was not found.  Please be certain it\n"
             "is either in the same directory as tozukzip, or that it\n"
             "is in one of the directories in your PATH.\n";
    case platform::RunOutcome::kTooLong:
      return "\nERROR: the path names are too long.  Try moving the files to\n"
             "a directory with a shorter fully qualified name.\n";
    case platform::RunOutcome::kNotExecutable:
      return "\nERROR: the PKZIP program appears to be damaged.  Please\n"
             "reinstall the ToZUK program and try again.\n";
    case platform::RunOutcome::kNoMemory:
      return "\nERROR: not enough memory available to run PKZIP.  Please\n"
             "close other programs, or turn compression off, and try again.\n";
    default:
      return "\nERROR: unable to run PKZIP.  Please reinstall the ToZUK\n"
             "program and try again.\n";
  }
}

// Returns 0 so that Run can end with it directly: the status stays 0 on failure too, and no
// archive is published on these paths.
int OutputError(const Services& services) {
  services.print(kOutputError);
  return 0;
}

}  // namespace

Services Services::System() {
  Services services;
  services.print = platform::WriteStandardOutput;
  services.delete_file = platform::DeleteFile;
  services.change_directory = platform::ChangeDirectory;
  services.run = platform::RunAndWait;
  // Succeeds only if the file both opens and closes without error; a null file is never closed.
  services.create_empty = [](const std::string& path) {
    auto file = platform::OpenOutputFile(path);
    return file != nullptr && file->Close();
  };
  services.rename = platform::RenameFile;
  return services;
}

std::string TempArchiveFor(std::string_view archive) {
  size_t name = platform::DirectoryPart(archive).size();
  // A dot before the file name belongs to a directory and is no extension: "/tmp/a.b/ORDER" has
  // its last dot at 6 and its name at 9, so it becomes "/tmp/a.b/ORDER.$$$", while
  // "/tmp/ORDER.ZIP" becomes "/tmp/ORDER.$$$".
  size_t dot = archive.rfind('.');
  if (dot == std::string_view::npos || dot < name) return std::string(archive) + ".$$$";
  return std::string(archive.substr(0, dot)) + ".$$$";
}

std::string InputPatternFor(std::string_view temp_archive) {
  return std::string(platform::DirectoryPart(temp_archive)) + "TOZUK???.CMP";
}

std::string ProgramDirectoryOf(std::string_view program_path) {
  std::string directory(platform::DirectoryPart(program_path));
  // Three characters or fewer stay whole, so "/" survives; "/usr/bin/" becomes "/usr/bin".
  if (directory.size() > 3) directory.pop_back();
  return directory;
}

int Run(const std::vector<std::string>& arguments, const std::string& program_path,
        const Services& services) {
  services.print("\nZukora ToZUK version 1.10");
  services.print("\nFile Compression Utility");
  if (arguments.size() != 1 && arguments.size() != 2) return OutputError(services);
  const std::string& archive = arguments[0];
  services.print("\nFiles to compress: " + archive);
  if (arguments.size() == 2) services.print("\nTemporary space  : " + arguments[1]);
  services.print("\n");
  // An archive left from an earlier run must go first, or it could pass for this one's result. The
  // outcome is ignored, as there is often nothing to delete.
  services.delete_file(archive);
  std::string directory = ProgramDirectoryOf(program_path);
  if (!directory.empty()) services.change_directory(directory);

  std::string temp_archive = TempArchiveFor(archive);
  std::vector<std::string> archiver_arguments = {
      arguments.size() == 2 ? "-b" + arguments[1] : std::string(), "-aex", temp_archive,
      InputPatternFor(temp_archive)};
  platform::RunResult result = services.run(kArchiver, archiver_arguments);
  // The status counts only once the archiver has run and exited.
  bool succeeded = result.outcome == platform::RunOutcome::kExited && result.status == 0;
  if (result.outcome != platform::RunOutcome::kExited)
    services.print(StartFailureText(result.outcome));
  if (!succeeded) {
    // An empty archive tells ToZUK that packing failed.
    if (!services.create_empty(temp_archive)) return OutputError(services);
    services.print(kCompressionFailed);
  }
  // Reached after success and failure alike; the final name appears only here, when the content is
  // complete.
  if (services.rename(temp_archive, archive)) return 0;
  return OutputError(services);
}

}  // namespace tozukzip
