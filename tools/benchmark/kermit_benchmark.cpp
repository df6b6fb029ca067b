// kermit_benchmark: a PostScript and a random binary sample sent at 19200
// bits/s through the line model to the system's Kermit server, once by our
// engine and once by the Kermit program as the sender with matching
// parameters. Prints the times, the efficiency (file bytes per second over
// the line's 1920 characters per second) and the ratio of the times.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "kermit/engine.h"
#include "line/serial_line.h"
#include "platform/comm_driver.h"
#include "platform/headless/headless_windowing.h"
#include "resources/string_table.h"
#include "session/session_log.h"
#include "tools/linemodel/far_program.h"
#include "tools/linemodel/line_model.h"

namespace {

namespace fs = std::filesystem;
constexpr uint32_t kSpeed = 19200;
constexpr double kCharactersPerSecond = kSpeed / 10.0;
constexpr double kEnginePauses = 3.0;  // one second before a transaction, two after

std::string PostScriptSample(size_t size) {
  std::string text = "%!PS-Adobe-3.0\n%%Title: benchmark slides\n%%Pages: 40\n";
  std::mt19937 random(5);
  for (int page = 1; text.size() < size; ++page) {
    text += "%%Page: " + std::to_string(page) + " " + std::to_string(page) + "\n";
    for (int line = 0; line < 40 && text.size() < size; ++line) {
      text += "newpath " + std::to_string(random() % 612) + " " + std::to_string(random() % 792) +
              " moveto " + std::to_string(random() % 300) + " " + std::to_string(random() % 300) +
              " rlineto 0.5 setgray stroke\n";
    }
    text += "(Slide " + std::to_string(page) + ") show\nshowpage\n";
  }
  text.resize(size);
  return text;
}

std::string RandomSample(size_t size) {
  std::mt19937 random(9);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xff);
  return bytes;
}

struct Peer {
  linemodel::LineModel line;
  linemodel::FarProgram server;
  bool Start(const fs::path& host_directory) {
    fs::create_directories(host_directory);
    return line.Start({kSpeed}) &&
           server.Start({"kermit", "-Y", "-q", "-B", "-P", "-i", "-w", "-e", "2048", "-l",
                         line.far_device(), "-b", std::to_string(kSpeed), "-x"},
                        host_directory.string());
  }
};

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Our engine as the sender; the elapsed seconds, or a negative value on failure.
double SendWithOurEngine(const fs::path& file, const fs::path& host) {
  Peer peer;
  if (!peer.Start(host)) return -1;
  auto driver = platform::MakeTermiosDriver();
  platform::MonotonicClock clock;
  session::AbortState abort;
  session::ProgressState progress;
  platform::StringTable strings(resources::StringTableEntries());
  platform::ConsoleSink sink("kermit_benchmark");
  platform::HeadlessWindowing ui(sink);
  shell::Messenger messenger(strings, ui);
  shell::IntlSettings intl;
  session::SessionLog log(messenger, intl);
  line::SerialLine line(*driver, clock, abort, log, nullptr);
  comms::CommSettings comm;
  comm.PortName = peer.line.near_device();
  comm.LineSpeed = kSpeed;
  if (line.OpenPort(comm) != 0) return -1;
  kermit::Engine engine(line, abort, progress);
  int result = -1;
  engine.SetEventHook([&result](int kind, int code, long, std::string_view) {
    if (kind == kermit::kEventFileStatus) result = code;
  });
  engine.FilePath = file.string();
  engine.AsName = "OURS.SLI";
  engine.LineSpeed = kSpeed;
  auto start = std::chrono::steady_clock::now();
  abort.EngineCommand = 's';
  engine.RunTransaction();
  double elapsed = Seconds(start);
  line.ClosePort();
  return result == kermit::kFileSent ? elapsed : -1;
}

// The Kermit program as the sender with our engine's parameters: one packet
// in flight, packets of at most 2048, the CRC block check, every control
// character prefixed.
double SendWithKermit(const fs::path& file, const fs::path& host) {
  Peer peer;
  if (!peer.Start(host)) return -1;
  linemodel::FarProgram sender;
  auto start = std::chrono::steady_clock::now();
  if (!sender.Start({"kermit", "-Y", "-q", "-B", "-P", "-i", "-l", peer.line.near_device(), "-b",
                     std::to_string(kSpeed), "-C",
                     "set window 1,set send packet-length 2048,set block-check 3,"
                     "set control prefix all,set repeat counts on",
                     "-s", file.string(), "-a", "THEIRS.SLI"},
                    file.parent_path().string()))
    return -1;
  int status = 0;
  if (!sender.Wait(1200, &status) || status != 0) return -1;
  return Seconds(start);
}

void Report(const char* sample, const fs::path& file, const fs::path& host) {
  double size = static_cast<double>(fs::file_size(file));
  double ours = SendWithOurEngine(file, host / "ours");
  double theirs = SendWithKermit(file, host / "theirs");
  auto efficiency = [size](double seconds) { return size / (seconds * kCharactersPerSecond); };
  std::printf("%s, %.0f bytes at %u bits/s\n", sample, size, kSpeed);
  if (ours < 0 || theirs < 0) {
    std::printf("  a transfer failed (ours %.1f s, reference %.1f s)\n", ours, theirs);
    return;
  }
  double ours_net = ours - kEnginePauses;
  std::printf("  our engine, with its pauses:    %7.1f s  efficiency %.3f\n", ours,
              efficiency(ours));
  std::printf("  our engine, without the pauses: %7.1f s  efficiency %.3f\n", ours_net,
              efficiency(ours_net));
  std::printf("  the Kermit program as sender:   %7.1f s  efficiency %.3f\n", theirs,
              efficiency(theirs));
  std::printf("  time ratio ours/reference: %.3f with the pauses, %.3f without\n", ours / theirs,
              ours_net / theirs);
  bool same = true;
  for (const char* name : {"ours/OURS.SLI", "theirs/THEIRS.SLI"}) {
    std::ifstream in(host / name, std::ios::binary), original(file, std::ios::binary);
    same = same && std::string(std::istreambuf_iterator<char>(in), {}) ==
                       std::string(std::istreambuf_iterator<char>(original), {});
  }
  std::printf("  both copies identical: %s\n", same ? "yes" : "NO");
}

}  // namespace

int main(int argc, char** argv) {
  size_t postscript_size = argc > 1 ? std::stoul(argv[1]) : 256 * 1024;
  size_t binary_size = argc > 2 ? std::stoul(argv[2]) : 64 * 1024;
  fs::path work = fs::temp_directory_path() / ("tozuk-benchmark-" + std::to_string(::getpid()));
  fs::create_directories(work);
  std::ofstream(work / "sample.ps", std::ios::binary) << PostScriptSample(postscript_size);
  std::ofstream(work / "sample.bin", std::ios::binary) << RandomSample(binary_size);
  Report("PostScript sample", work / "sample.ps", work / "ps");
  Report("random binary sample", work / "sample.bin", work / "bin");
  fs::remove_all(work);
  return 0;
}
