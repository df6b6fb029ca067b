// pkzip: the archiver that tozukzip runs, on libzip. It takes exactly the
// arguments tozukzip gives:
//   pkzip -bTEMP|"" -aex ARCHIVE PATTERN
// and writes a ZIP archive (deflate, best compression) of the files that
// match PATTERN (a directory and a name with * and ?, matched without regard
// to case), building it in TEMP when one is given. Exit status 0 on success,
// 1 with a one-line reason on standard error otherwise.
#include <unistd.h>
#include <zip.h>

#include <algorithm>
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

// The archive written to work, then moved to target (copied across file systems).
bool Place(const fs::path& work, const fs::path& target) {
  std::error_code error;
  fs::rename(work, target, error);
  if (!error) return true;
  fs::copy_file(work, target, fs::copy_options::overwrite_existing, error);
  fs::remove(work);
  return !error;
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
  for (const auto& entry : fs::directory_iterator(directory, error))
    if (entry.is_regular_file() &&
        Matches(entry.path().filename().string(), pattern.filename().string()))
      inputs.push_back(entry.path());
  if (error) return Fail("cannot read " + directory.string() + ": " + error.message());
  if (inputs.empty()) return Fail("no file matches " + pattern.string());
  std::sort(inputs.begin(), inputs.end());

  fs::path work = archive;
  if (!temporary.empty()) {
    if (!fs::is_directory(temporary)) return Fail("no temporary space " + temporary);
    work = fs::path(temporary) / ("pkzip-" + std::to_string(::getpid()) + ".zip");
  }
  int code = 0;
  zip_t* zip = zip_open(work.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (zip == nullptr) return Fail("cannot create " + work.string());
  for (const fs::path& input : inputs) {
    zip_source_t* source = zip_source_file(zip, input.c_str(), 0, -1);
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
    fs::remove(work, error);
    return Fail("cannot write " + work.string() + ": " + reason);
  }
  if (work != archive && !Place(work, archive)) return Fail("cannot write " + archive.string());
  return 0;
}
