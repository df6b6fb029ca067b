// pkzip: the archiver that tozukzip runs, on libzip. It takes exactly the
// arguments tozukzip gives:
//   pkzip -bTEMP|"" -aex ARCHIVE PATTERN
// and writes a ZIP archive of the files that match PATTERN (a directory and
// a name with * and ?, matched without regard to case), each deflated by
// libdeflate's strongest level. Exit status 0 on success, 1 with a one-line
// reason on standard error otherwise. It packs regular files only, opens
// none through a symbolic link, and writes over nothing but a regular file
// of the archive's name. The archive is built in a directory of its own
// beside ARCHIVE (TEMP, when given, must exist, but a shared temporary space
// is no place for an order's data), readable by the user alone, and removed
// when pkzip fails or is stopped by SIGTERM or SIGINT.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "tools/pkzip/deflate_stream.h"

namespace {

namespace fs = std::filesystem;

// The work directory, for the signal handler.
char g_work_directory[4096];

// Empties and removes the work directory with calls that are safe in a
// signal handler.
void RemoveWorkDirectory() {
  if (g_work_directory[0] == '\0') return;
  int fd = ::open(g_work_directory, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    alignas(8) char buffer[4096];
    for (;;) {
      long got = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
      if (got <= 0) break;
      for (long at = 0; at < got;) {
        auto* entry = reinterpret_cast<dirent64*>(buffer + at);
        const char* name = entry->d_name;
        if (!(name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))))
          ::unlinkat(fd, name, 0);
        at += entry->d_reclen;
      }
    }
    ::close(fd);
  }
  ::rmdir(g_work_directory);
}

void OnStop(int) {
  RemoveWorkDirectory();
  ::_exit(1);
}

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

// The whole of a regular file, read without following a link; nullopt when
// it cannot be read.
std::optional<std::string> ReadInput(const fs::path& path) {
  FILE* file = OpenInput(path);
  if (file == nullptr) return std::nullopt;
  std::string bytes;
  char buffer[1 << 16];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return std::nullopt;
  return bytes;
}

// An entry's data already deflated, staged in the work directory: libzip
// stores the stream as it is.
struct DeflatedEntry {
  fs::path stream_path;
  uint64_t size = 0, compressed_size = 0;
  uint32_t crc32 = 0;
  time_t mtime = 0;
  FILE* stream = nullptr;
};

zip_int64_t ServeDeflated(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto* entry = static_cast<DeflatedEntry*>(state);
  switch (command) {
    case ZIP_SOURCE_OPEN:
      entry->stream = std::fopen(entry->stream_path.c_str(), "rb");
      return entry->stream != nullptr ? 0 : -1;
    case ZIP_SOURCE_READ: {
      size_t got = std::fread(data, 1, length, entry->stream);
      return std::ferror(entry->stream) ? -1 : static_cast<zip_int64_t>(got);
    }
    case ZIP_SOURCE_CLOSE:
      if (entry->stream != nullptr) std::fclose(entry->stream);
      entry->stream = nullptr;
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      st->valid =
          ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_MTIME;
      st->size = entry->size;
      st->comp_size = entry->compressed_size;
      st->comp_method = ZIP_CM_DEFLATE;
      st->crc = entry->crc32;
      st->mtime = entry->mtime;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return 0;
    case ZIP_SOURCE_FREE:
      if (entry->stream != nullptr) std::fclose(entry->stream);
      delete entry;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      return -1;
  }
}

// The input deflated into a stream file of the work directory; nullptr with
// the reason told.
DeflatedEntry* StageEntry(const fs::path& input, const fs::path& stream_path) {
  auto bytes = ReadInput(input);
  if (!bytes) {
    Fail("cannot read " + input.string() + " as a regular file");
    return nullptr;
  }
  pkzip::DeflateStream stream = pkzip::Deflate(*bytes);
  FILE* file = std::fopen(stream_path.c_str(), "wb");
  bool written = file != nullptr && std::fwrite(stream.bytes.data(), 1, stream.bytes.size(),
                                                file) == stream.bytes.size();
  if (file != nullptr) written = std::fclose(file) == 0 && written;
  if (!written) {
    Fail("cannot write " + stream_path.string());
    return nullptr;
  }
  auto* entry = new DeflatedEntry{stream_path, bytes->size(), stream.bytes.size(), stream.crc32};
  struct stat info;
  entry->mtime = ::stat(input.c_str(), &info) == 0 ? info.st_mtime : std::time(nullptr);
  return entry;
}

constexpr zip_uint32_t kEntryMode = 0100644;  // a regular file, rw-r--r--

// The archive of the inputs, each deflated by libdeflate's strongest level
// (streamed through zlib's past kInMemoryLimit), written to work.
int Pack(const std::vector<fs::path>& inputs, const fs::path& work) {
  int code = 0;
  zip_t* zip = zip_open(work.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (zip == nullptr) return Fail("cannot create " + work.string());
  for (size_t k = 0; k < inputs.size(); ++k) {
    const fs::path& input = inputs[k];
    DeflatedEntry* entry = StageEntry(input, work.parent_path() / (std::to_string(k) + ".deflate"));
    zip_source_t* source =
        entry == nullptr ? nullptr : zip_source_function(zip, ServeDeflated, entry);
    if (entry != nullptr && source == nullptr) delete entry;
    zip_int64_t index = source == nullptr
                            ? -1
                            : zip_file_add(zip, input.filename().c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      if (source != nullptr) zip_source_free(source);
      std::string reason = zip_strerror(zip);
      zip_discard(zip);
      return entry == nullptr ? 1 : Fail("cannot add " + input.string() + ": " + reason);
    }
    // Unpacked as an ordinary file readable by others and written by its
    // owner alone (without this, unzip makes it writable by everyone).
    if (zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                         kEntryMode << 16) != 0) {
      std::string reason = zip_strerror(zip);
      zip_discard(zip);
      return Fail("cannot add " + input.string() + ": " + reason);
    }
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
  ::signal(SIGPIPE, SIG_IGN);  // a console that went is no reason to leave a partial archive
  constexpr const char* kUsage = "usage: pkzip -bTEMP|\"\" -aex ARCHIVE PATTERN\n";
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // A usage error is 2, as a program's is; 1 stays what failed.
  if (argc != 5 || std::string(argv[2]) != "-aex") {
    std::fprintf(stderr, "pkzip: %s", kUsage);
    return 2;
  }
  std::string option = argv[1];
  if (!option.empty() && option.rfind("-b", 0) != 0) {
    std::fprintf(stderr, "pkzip: unknown option %s\n%s", option.c_str(), kUsage);
    return 2;
  }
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
  if (!temporary.empty() && !fs::is_directory(temporary))
    return Fail("no temporary space " + temporary);
  ::umask(077);
  fs::path parent = archive.parent_path().empty() ? fs::path(".") : archive.parent_path();
  std::string name = (parent / ".pkzip-XXXXXX").string();
  if (name.size() >= sizeof g_work_directory || ::mkdtemp(name.data()) == nullptr)
    return Fail("cannot write beside " + archive.string());
  std::memcpy(g_work_directory, name.c_str(), name.size() + 1);
  struct sigaction stop {};
  stop.sa_handler = OnStop;
  ::sigaction(SIGTERM, &stop, nullptr);
  ::sigaction(SIGINT, &stop, nullptr);
  fs::path work = fs::path(name) / "archive.zip";
  int result = Pack(inputs, work);
  // The work directory lies beside the archive: the move is a rename.
  if (result == 0 && ::rename(work.c_str(), archive.c_str()) != 0)
    result = Fail("cannot write " + archive.string());
  RemoveWorkDirectory();
  return result;
}
