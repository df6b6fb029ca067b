// preview_benchmark [files]: the preview of a one-page slide and the
// preflight of an order of slides (150 unless told), each beside a bare gs
// run of the same files with the same device (as many at once as the
// preflight runs), as the median of 5 runs; and how long a selection waits
// while the preview of the one before it renders.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <charconv>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/limited_program.h"
#include "platform/posix/argument_vector.h"
#include "preview/ghostscript.h"
#include "preview/preflight.h"
#include "preview/preview_renderer.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// A slide as presentation programs write them: a background, a title, text
// and a few shapes, in about 20 KB.
std::string Slide(int n) {
  std::string text = "%!PS-Adobe-3.0\n%%Pages: 1\n%%Page: 1 1\n";
  text += "0." + std::to_string(n % 9) + " 0.4 0.9 sethsbcolor 0 0 612 792 rectfill\n";
  text += "1 setgray /Helvetica-Bold findfont 40 scalefont setfont 60 700 moveto (Slide " +
          std::to_string(n) + ") show\n/Times-Roman findfont 14 scalefont setfont\n";
  for (int line = 0; text.size() < 20000; ++line) {
    text += "60 " + std::to_string(650 - (line % 30) * 18) + " moveto (Quarterly results, region " +
            std::to_string(line) + ": revenue up, costs down, outlook steady.) show\n";
    if (line % 10 == 0)
      text += "newpath 400 " + std::to_string(100 + line) +
              " 60 0 360 arc 0.2 setgray fill 1 setgray\n";
  }
  return text + "showpage\n%%EOF\n";
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// gs as a user would run it: the same arguments, no limits, no scratch.
pid_t SpawnBare(std::vector<std::string> argv) {
  std::vector<char*> arguments = platform::ArgumentVector(argv);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  posix_spawn(&pid, arguments[0], &actions, nullptr, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The files through bare gs, at_once at a time.
void BareRuns(const std::vector<std::vector<std::string>>& runs, int at_once) {
  size_t next = 0, running = 0;
  while (next < runs.size() || running > 0) {
    while (next < runs.size() && static_cast<int>(running) < at_once) {
      SpawnBare(runs[next++]);
      ++running;
    }
    int status;
    if (::wait(&status) > 0) --running;
  }
}

}  // namespace

int main(int argc, char** args) {
  constexpr const char* kUsage =
      "usage: preview_benchmark [FILES]\n"
      "The preview of a one-page slide and the preflight of FILES slides (150), beside\n"
      "bare Ghostscript runs of the same files (medians of 5).\n";
  std::string first = argc > 1 ? args[1] : "";
  if (first == "--help" || first == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  int count = 150;
  if (argc > 2 ||
      (argc == 2 && (std::from_chars(first.data(), first.data() + first.size(), count).ptr !=
                         first.data() + first.size() ||
                     first.empty() || count < 1))) {
    std::fprintf(stderr, "preview_benchmark: %s", kUsage);
    return 2;
  }
  std::string gs = preview::FindGhostscript();
  if (gs.empty()) {
    std::fprintf(stderr, "preview_benchmark: Ghostscript is not installed\n");
    return 1;
  }
  auto work = platform::CreatePrivateDirectory("tozuk-preview-bench-");
  if (!work) return 1;
  std::vector<std::string> paths;
  for (int k = 0; k < count; ++k) {
    paths.push_back(*work + "slide" + std::to_string(k) + ".cps");
    std::ofstream(paths.back()) << Slide(k);
  }
  const int dpi = 72;
  const int at_once = std::min(platform::UsableProcessors(), preview::kMostAtOnce);

  std::vector<double> ours, bare;
  for (int round = 0; round < 5; ++round) {
    auto start = Clock::now();
    auto run = preview::StartRender(gs, paths[0], dpi, platform::ProgramLimits{});
    run->Wait(60000);
    bool drawn = !preview::RenderedPicture(*run).empty();
    run.reset();
    ours.push_back(Seconds(start));
    if (!drawn) std::fprintf(stderr, "preview_benchmark: no picture\n");

    start = Clock::now();
    BareRuns({preview::RenderArguments(gs, paths[0], dpi, *work + "bare.png")}, 1);
    bare.push_back(Seconds(start));
  }
  std::printf("%-44s %10s %10s %8s\n", "Ghostscript", "tozuk", "bare gs", "ratio");
  std::printf("%-44s %9.3fs %9.3fs %8.2f\n", "preview of a one-page slide", Median(ours),
              Median(bare), Median(ours) / Median(bare));

  // Ten selections in quick succession: each request ends the render before
  // it; the longest is what a key press waits for.
  preview::PreviewRenderer renderer(gs, dpi, platform::ProgramLimits{});
  double longest = 0;
  for (int k = 0; k < 10; ++k) {
    auto start = Clock::now();
    renderer.Request(paths[static_cast<size_t>(k) % paths.size()]);
    longest = std::max(longest, Seconds(start));
  }
  std::printf("%-44s %9.1fms\n", "longest of 10 quick selections", longest * 1000);

  ours.clear();
  bare.clear();
  for (int round = 0; round < 5; ++round) {
    auto start = Clock::now();
    preview::Preflight preflight(paths, gs, platform::ProgramLimits{}, at_once);
    while (!preflight.Step(100)) {
    }
    ours.push_back(Seconds(start));
    if (!preflight.Failures().empty()) std::fprintf(stderr, "preview_benchmark: a file failed\n");

    std::vector<std::vector<std::string>> runs;
    for (const std::string& path : paths) runs.push_back(preview::CheckArguments(gs, path));
    start = Clock::now();
    BareRuns(runs, at_once);
    bare.push_back(Seconds(start));
  }
  std::printf(
      "%-44s %8.1f/s %8.1f/s %8.2f\n",
      ("preflight of " + std::to_string(count) + " files, " + std::to_string(at_once) + " at once")
          .c_str(),
      count / Median(ours), count / Median(bare), Median(ours) / Median(bare));
  std::printf("(ratio: our time over bare gs's time, medians of 5 runs)\n");
  platform::RemovePrivateDirectory(*work);
  return 0;
}
