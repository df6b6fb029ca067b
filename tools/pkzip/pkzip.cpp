// pkzip: the archiver that tozukzip runs, on libzip. It takes exactly the
// arguments tozukzip gives:
//   pkzip -bTEMP|"" -aex ARCHIVE PATTERN
// and writes a ZIP archive (deflate, best compression) of the files that
// match PATTERN (a directory and a name with * and ?, matched without regard
// to case), building it in TEMP when one is given. Exit status 0 on success,
// 1 with a one-line reason on standard error otherwise. It packs regular
// files only, opens none through a symbolic link, and writes over nothing
// but a regular file of the archive's name.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

int Fail(const std::string& reason) {
  std::fprintf(stderr, "pkzip: %s\n", reason.c_str());
  return 1;
}

bool Matches(std::string_view name, std::string_view pattern) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  size_t n = 0, p = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// The archive written to work, then moved to target; across file systems
// copied, but never over a file that is there.
bool Place(const fs::path& work, const fs::path& target) {
  std::error_code error;
  fs::rename(work, target, error);
  if (!error) return true;
  fs::copy_file(work, target, fs::copy_options::none, error);
  return !error;
}

// False when something other than a regular file has the name: the archive
// is never written through a link.
bool WritableName(const fs::path& path) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT;
  return S_ISREG(info.st_mode);
}

// The input opened without following a link; nullptr unless a regular file.
FILE* OpenInput(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) ::close(fd);
  return file;
}

// The archive of the inputs, deflated at the best level, written to work.
int Pack(const std::vector<fs::path>& inputs, const fs::path& work) {
  int code = 0;
  zip_t* zip = zip_open(work.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (zip == nullptr) return Fail("cannot create " + work.string());
  for (const fs::path& input : inputs) {
    FILE* file = OpenInput(input);
    if (file == nullptr) {
      zip_discard(zip);
      return Fail("cannot read " + input.string() + " as a regular file");
    }
    zip_source_t* source = zip_source_filep(zip, file, 0, -1);
    if (source == nullptr) std::fclose(file);
    zip_int64_t index = source == nullptr
                            ? -1
                            : zip_file_add(zip, input.filename().c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      if (source != nullptr) zip_source_free(source);
      std::string reason = zip_strerror(zip);
      zip_discard(zip);
      return Fail("cannot add " + input.string() + ": " + reason);
    }
    zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
  }
  if (zip_close(zip) != 0) {
    std::string reason = zip_strerror(zip);
    zip_discard(zip);
    std::error_code error;
    fs::remove(work, error);
    return Fail("cannot write " + work.string() + ": " + reason);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 || std::string(argv[2]) != "-aex")
    return Fail("usage: pkzip -bTEMP|\"\" -aex ARCHIVE PATTERN");
  std::string option = argv[1];
  if (!option.empty() && option.rfind("-b", 0) != 0) return Fail("unknown option " + option);
  std::string temporary = option.size() > 2 ? option.substr(2) : std::string();
  fs::path archive = argv[3];
  fs::path pattern = argv[4];

  fs::path directory = pattern.parent_path().empty() ? fs::path(".") : pattern.parent_path();
  std::vector<fs::path> inputs;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(directory, error)) {
    if (!Matches(entry.path().filename().string(), pattern.filename().string())) continue;
    // A matching name that is no regular file of its own would leave a file
    // out of the archive, or put another in.
    if (entry.is_symlink() || !entry.is_regular_file())
      return Fail(entry.path().string() + " is not a regular file");
    inputs.push_back(entry.path());
  }
  if (error) return Fail("cannot read " + directory.string() + ": " + error.message());
  if (inputs.empty()) return Fail("no file matches " + pattern.string());
  std::sort(inputs.begin(), inputs.end());

  if (!WritableName(archive)) return Fail("will not write over " + archive.string());
  fs::path work = archive;
  fs::path work_directory;  // in the temporary space, of this run alone
  if (!temporary.empty()) {
    if (!fs::is_directory(temporary)) return Fail("no temporary space " + temporary);
    std::string name = (fs::path(temporary) / "pkzip-XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr) return Fail("cannot use temporary space " + temporary);
    work_directory = name;
    work = work_directory / "archive.zip";
  }
  int result = Pack(inputs, work);
  if (result == 0 && work != archive && !Place(work, archive))
    result = Fail("cannot write " + archive.string());
  if (!work_directory.empty()) fs::remove_all(work_directory, error);
  return result;
}
