// kermit_benchmark: samples sent through the line model to the system's
// Kermit server by our engine and by the Kermit program as the sender with
// matching parameters, on a clean line at 19200 and 1200 bits/s and on a
// noisy one. Prints the times, the efficiency (file bytes per second over the
// line's characters per second), the ratio of the times and, on the noisy
// line, how many of the transfers arrived identical.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "kermit/engine.h"
#include "line/serial_line.h"
#include "platform/comm_driver.h"
#include "platform/port_names.h"
#include "resources/string_table.h"
#include "session/session_log.h"
#include "tools/benchmark/latency_relay.h"
#include "tools/linemodel/far_program.h"
#include "tools/linemodel/line_model.h"

namespace {

namespace fs = std::filesystem;
constexpr double kEnginePauses = 3.0;  // one second before a transaction, two after

struct Line {
  uint32_t speed;
  double corrupt_rate;
  uint32_t seed;
  uint32_t delay_ms = 0;  // each way
  // The server's line passes XON and XOFF as data, as one with hardware
  // flow control does (needed where they go unprefixed).
  bool no_software_flow = false;
};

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

// Each run's server stores into an empty directory: a copy left by the run
// before would pass for this one's (the server keeps both under new names).
void FreshDirectory(const fs::path& directory) {
  fs::remove_all(directory);
  fs::create_directories(directory);
}

struct Peer {
  linemodel::LineModel line;
  linemodel::FarProgram server;
  bool Start(const fs::path& host_directory, const Line& options) {
    FreshDirectory(host_directory);
    linemodel::LineOptions line_options{options.speed, options.corrupt_rate, 0, options.seed};
    line_options.delay_ms = options.delay_ms;
    return line.Start(line_options) &&
           server.Start(
               linemodel::KermitServerCommand(line.far_device(), options.speed,
                                              options.no_software_flow ? "set flow none" : ""),
               host_directory.string());
  }
};

bool SameFile(const fs::path& a, const fs::path& b) {
  std::ifstream in_a(a, std::ios::binary), in_b(b, std::ios::binary);
  if (!in_a || !in_b) return false;
  return std::string(std::istreambuf_iterator<char>(in_a), {}) ==
         std::string(std::istreambuf_iterator<char>(in_b), {});
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Our engine on a port, with all the line stands on. minimal_prefixing:
// only the framing's control characters prefixed, as on a network link or
// a serial line with hardware flow control.
struct OurSender {
  OurSender(const std::string& port, uint32_t speed, bool network, bool minimal_prefixing) {
    comm.PortName = port;
    comm.LineSpeed = static_cast<uint16_t>(std::min<uint32_t>(speed, 65535));
    engine.packets().link().network = network;
    engine.packets().link().prefixing =
        network || minimal_prefixing ? kermit::Prefixing::kFraming : kermit::Prefixing::kCautious;
  }
  bool Open() { return line.OpenPort(comm); }

  std::unique_ptr<platform::CommDriver> driver = platform::MakeSystemCommDriver();
  platform::MonotonicClock clock;
  kermit::AbortState abort;
  kermit::ProgressState progress;
  platform::StringTable strings{resources::StringTableEntries()};
  shell::IntlSettings intl;
  session::SessionLog log{strings, intl};
  line::SerialLine line{*driver, clock, abort, log, nullptr};
  line::LineSettings comm;
  kermit::Engine engine{line, abort, progress};
};

// Our engine as the sender, after a short header file as an order's first
// transaction (untimed; the engine measures the line's round trip on it);
// the elapsed seconds, or a negative value when the file was not reported
// sent or did not arrive identical.
double RunOurEngine(const std::string& port, uint32_t speed, const fs::path& file,
                    const fs::path& host, bool network, bool minimal_prefixing = false) {
  OurSender sender(port, speed, network, minimal_prefixing);
  if (!sender.Open()) return -1;
  kermit::Engine& engine = sender.engine;
  fs::path header = file.parent_path() / "header.txt";
  std::ofstream(header) << "Order header\r\n";
  if (engine.SendFile({header.string(), "HEADER.TXT"}, static_cast<int>(speed)).outcome !=
      kermit::FileOutcome::kArrived)
    return -1;
  auto start = std::chrono::steady_clock::now();
  kermit::FileReport report = engine.SendFile({file.string(), "OURS.SLI"}, static_cast<int>(speed));
  double elapsed = Seconds(start);
  sender.line.ClosePort();
  if (report.outcome != kermit::FileOutcome::kArrived) return -1;
  return SameFile(file, host / "OURS.SLI") ? elapsed : -2;  // -2: reported sent, not identical
}

double SendWithOurEngine(const fs::path& file, const fs::path& host, const Line& options,
                         bool minimal_prefixing = false) {
  Peer peer;
  if (!peer.Start(host, options)) return -1;
  double elapsed =
      RunOurEngine(peer.line.near_device(), options.speed, file, host, false, minimal_prefixing);
  peer.server.Kill();
  return elapsed;
}

// The Kermit server on a loopback TCP port (a raw socket, no Telnet), ready
// once the port listens: a probe connection would be taken as the session.
struct NetworkPeer {
  linemodel::FarProgram server;
  int port = 0;
  bool Start(const fs::path& host_directory) {
    FreshDirectory(host_directory);
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ::close(probe);
      return false;
    }
    port = ntohs(address.sin_port);
    ::close(probe);
    std::string commands =
        "set host * " + std::to_string(port) + " /raw-socket,set file type binary,server";
    // Names kept, binary, and packets as long as the protocol allows, so
    // that a sender that asks for long ones gets them.
    if (!server.Start({"kermit", "-Y", "-q", "-B", "-P", "-i", "-w", "-e", "9024", "-C", commands},
                      host_directory.string()))
      return false;
    for (int tries = 0; tries < 500; ++tries) {
      if (Listening()) return true;
      ::usleep(10000);
    }
    return false;
  }
  bool Listening() const {
    std::ifstream table("/proc/net/tcp");
    char wanted[16];
    std::snprintf(wanted, sizeof wanted, ":%04X", port);
    for (std::string line; std::getline(table, line);)
      if (line.find(wanted) != std::string::npos && line.find(" 0A ") != std::string::npos)
        return true;
    return false;
  }
};

// A link over the internet, as the latency relay makes it.
struct Latency {
  int delay_ms;               // each way
  uint64_t bytes_per_second;  // 0: no cap
};

// The Kermit server behind the latency relay.
struct RelayedPeer {
  NetworkPeer server;
  std::unique_ptr<benchmark::LatencyRelay> relay;
  bool Start(const fs::path& host, const Latency& link) {
    if (!server.Start(host)) return false;
    relay = std::make_unique<benchmark::LatencyRelay>(
        server.port, std::chrono::milliseconds(link.delay_ms), link.bytes_per_second);
    return relay->Start();
  }
  int port() const { return relay->port(); }
  void Stop() { server.server.Kill(); }
};

double SendOverNetworkWithOurEngine(const fs::path& file, const fs::path& host,
                                    const Latency& link) {
  RelayedPeer peer;
  if (!peer.Start(host, link)) return -1;
  double elapsed =
      RunOurEngine("tcp:127.0.0.1:" + std::to_string(peer.port()), 19200, file, host, true);
  peer.Stop();
  return elapsed;
}

// The Kermit program as the sender over the same link, with its defaults
// or with the settings that suit a fast reliable link best.
double SendOverNetworkWithKermit(const fs::path& file, const fs::path& host, const Latency& link,
                                 bool best) {
  RelayedPeer peer;
  if (!peer.Start(host, link)) return -1;
  linemodel::FarProgram sender;
  std::string commands =
      "set host 127.0.0.1 " + std::to_string(peer.port()) +
      " /raw-socket,set file type binary,set delay 0," +
      (best ? "set reliable on,set streaming on,set send packet-length 9024,set window 31," : "") +
      "send " + file.string() + " THEIRS.SLI,exit";
  int status = 0;
  if (!sender.Start({"kermit", "-Y", "-q", "-B", "-C", commands}, file.parent_path().string()) ||
      !sender.Wait(600, &status) || status != 0)
    return -1;
  // From its Send-Init to the last answer, as the relay saw them: not its
  // start, nor its wait before the first packet.
  double elapsed = peer.relay->ActiveSeconds();
  peer.Stop();
  return SameFile(file, host / "THEIRS.SLI") ? elapsed : -2;
}

// Many files in one batch by our engine over the link (which pauses for
// nothing); the elapsed seconds, negative when a file did not arrive
// identical.
double SendManyWithOurEngine(const std::vector<fs::path>& files, const fs::path& host,
                             const Latency& link) {
  RelayedPeer peer;
  if (!peer.Start(host, link)) return -1;
  OurSender sender("tcp:127.0.0.1:" + std::to_string(peer.port()), 19200, true, true);
  if (!sender.Open()) return -1;
  kermit::Engine& engine = sender.engine;
  auto start = std::chrono::steady_clock::now();
  bool all = true;
  for (const fs::path& file : files)
    all = engine.SendFileInBatch({file.string(), file.filename().string()}, 19200).outcome ==
              kermit::FileOutcome::kArrived &&
          all;
  all = engine.EndBatch() && all;
  double elapsed = Seconds(start);
  sender.line.ClosePort();
  peer.Stop();
  for (const fs::path& file : files) all = all && SameFile(file, host / file.filename());
  return all ? elapsed : -2;
}

// The same files sent by the Kermit program in one batch.
double SendManyWithKermit(const std::vector<fs::path>& files, const fs::path& host,
                          const Latency& link) {
  RelayedPeer peer;
  if (!peer.Start(host, link)) return -1;
  std::string commands = "set host 127.0.0.1 " + std::to_string(peer.port()) +
                         " /raw-socket,set file type binary,set delay 0,send " +
                         (files.front().parent_path() / "*.bin").string() + ",exit";
  linemodel::FarProgram sender;
  int status = 0;
  if (!sender.Start({"kermit", "-Y", "-q", "-B", "-C", commands},
                    files.front().parent_path().string()) ||
      !sender.Wait(900, &status) || status != 0)
    return -1;
  // From its Send-Init to the last answer, as the relay saw them.
  double elapsed = peer.relay->ActiveSeconds();
  peer.Stop();
  for (const fs::path& file : files)
    if (!SameFile(file, host / file.filename())) return -2;
  return elapsed;
}

// The link's own time for the file's bytes: from the first written to the
// last read at the far end.
double RawLinkSeconds(size_t size, const Latency& link) {
  int sink_port = 0;
  int listener = benchmark::ListenOnLoopback(sink_port);
  if (listener < 0) return -1;
  auto last_byte = std::chrono::steady_clock::now();
  std::thread sink([&] {
    int fd = ::accept(listener, nullptr, nullptr);
    char buffer[65536];
    while (fd >= 0 && ::read(fd, buffer, sizeof buffer) > 0)
      last_byte = std::chrono::steady_clock::now();
    if (fd >= 0) ::close(fd);
  });
  double elapsed = -1;
  {
    benchmark::LatencyRelay relay(sink_port, std::chrono::milliseconds(link.delay_ms),
                                  link.bytes_per_second);
    auto start = std::chrono::steady_clock::now();
    int fd = relay.Start() ? benchmark::ConnectToLoopback(relay.port()) : -1;
    if (fd >= 0) {
      std::string bytes(size, 'x');
      for (size_t sent = 0; sent < size;) {
        ssize_t put = ::write(fd, bytes.data() + sent, size - sent);
        if (put <= 0) break;
        sent += static_cast<size_t>(put);
      }
      ::shutdown(fd, SHUT_WR);
      sink.join();
      elapsed = std::chrono::duration<double>(last_byte - start).count();
    }
    if (fd >= 0) ::close(fd);
  }
  if (sink.joinable()) {
    ::shutdown(listener, SHUT_RDWR);
    sink.join();
  }
  ::close(listener);
  return elapsed;
}

// The Kermit program as the sender with our engine's parameters (one
// packet in flight, packets of at most 2048, the CRC block check, repeat
// counts) and its own prefixing or ours; or with its defaults; or with its
// best settings for a line that is 8-bit clean (windows, minimal prefixing).
enum class KermitSettings { kOursItsPrefixing, kOursOurPrefixing, kDefaults, kBest };

double SendWithKermit(const fs::path& file, const fs::path& host, const Line& options,
                      KermitSettings settings) {
  Peer peer;
  if (!peer.Start(host, options)) return -1;
  // A time-out that one packet at the line's speed fits in (its default of
  // some seconds is shorter than a 2048-byte packet at 1200 bit/s), and no
  // start delay: ours is taken off our engine's time too.
  int packet_seconds = static_cast<int>(2048 * 10 / options.speed) + 1;
  std::string ours =
      "set window 1,set send packet-length 2048,set block-check 3,set repeat counts on,"
      "set send timeout " +
      std::to_string(std::max(8, 2 * packet_seconds + 2)) + ",";
  std::string commands = "set delay 0,";
  if (settings == KermitSettings::kOursItsPrefixing) commands += ours;
  if (settings == KermitSettings::kOursOurPrefixing) commands += ours + "set control prefix all,";
  if (settings == KermitSettings::kBest)
    commands += "set window 31,set send packet-length 2048,set prefixing minimal,";
  // The prefixing commands count only in the same -C as the SEND.
  commands += "send " + file.string() + " THEIRS.SLI,quit";
  linemodel::FarProgram sender;
  auto start = std::chrono::steady_clock::now();
  if (!sender.Start({"kermit", "-Y", "-q", "-B", "-P", "-i", "-l", peer.line.near_device(), "-b",
                     std::to_string(options.speed), "-C", commands},
                    file.parent_path().string()))
    return -1;
  // Four times the line's own time, and two minutes more, before it counts as stuck.
  int limit = static_cast<int>(fs::file_size(file) * 10 / options.speed * 4 + 120);
  int status = 0;
  if (!sender.Wait(limit, &status) || status != 0) return -1;
  double elapsed = Seconds(start);
  peer.server.Kill();
  return SameFile(file, host / "THEIRS.SLI") ? elapsed : -2;
}

// The median of three runs, as identical runs of the Kermit program vary by
// a fifth; a failed run (negative) is the result.
// Processor seconds, user and system, of this process (RUSAGE_SELF) or of
// the children waited for so far (RUSAGE_CHILDREN).
double ProcessorSeconds(int who) {
  rusage usage{};
  ::getrusage(who, &usage);
  auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Our engine's processor seconds for the file sent straight to the Kermit
// server over loopback (no relay thread beside it); negative on a failure.
double OurProcessorSeconds(const fs::path& file, const fs::path& host) {
  NetworkPeer peer;
  if (!peer.Start(host)) return -1;
  OurSender sender("tcp:127.0.0.1:" + std::to_string(peer.port), 19200, true, false);
  if (!sender.Open()) return -1;
  double before = ProcessorSeconds(RUSAGE_SELF);
  kermit::FileReport report = sender.engine.SendFile({file.string(), "OURS.SLI"}, 19200);
  double used = ProcessorSeconds(RUSAGE_SELF) - before;
  sender.line.ClosePort();
  peer.server.Kill();
  if (report.outcome != kermit::FileOutcome::kArrived) return -1;
  return SameFile(file, host / "OURS.SLI") ? used : -2;
}

// The Kermit program's processor seconds for the same; with no file, what
// its start and end alone cost.
double KermitProcessorSeconds(const std::optional<fs::path>& file, const fs::path& host) {
  NetworkPeer peer;
  if (file && !peer.Start(host)) return -1;
  std::string commands = file ? "set host 127.0.0.1 " + std::to_string(peer.port) +
                                    " /raw-socket,set file type binary,set delay 0,send " +
                                    file->string() + " THEIRS.SLI,exit"
                              : std::string("exit");
  linemodel::FarProgram sender;
  double before = ProcessorSeconds(RUSAGE_CHILDREN);
  int status = 0;
  if (!sender.Start({"kermit", "-Y", "-q", "-B", "-C", commands}, host.parent_path().string()) ||
      !sender.Wait(600, &status) || status != 0)
    return -1;
  double used = ProcessorSeconds(RUSAGE_CHILDREN) - before;
  if (!file) return used;
  peer.server.Kill();
  return SameFile(*file, host / "THEIRS.SLI") ? used : -2;
}

double MedianOfThree(const std::function<double()>& run) {
  std::vector<double> times;
  for (int k = 0; k < 3; ++k) {
    double seconds = run();
    if (seconds < 0) return seconds;
    times.push_back(seconds);
  }
  std::sort(times.begin(), times.end());
  return times[1];
}

void ReportClean(const char* sample, const fs::path& file, const fs::path& host, uint32_t speed) {
  const Line clean{speed, 0, 1};
  double size = static_cast<double>(fs::file_size(file));
  double characters_per_second = speed / 10.0;
  auto efficiency = [&](double seconds) { return size / (seconds * characters_per_second); };
  std::printf("%s, %.0f bytes at %u bits/s, clean line (medians of 3 runs)\n", sample, size, speed);
  double ours = MedianOfThree([&] { return SendWithOurEngine(file, host / "ours", clean); });
  double own = MedianOfThree(
      [&] { return SendWithKermit(file, host / "own", clean, KermitSettings::kOursItsPrefixing); });
  double same = MedianOfThree([&] {
    return SendWithKermit(file, host / "same", clean, KermitSettings::kOursOurPrefixing);
  });
  if (ours < 0 || own < 0 || same < 0) {
    std::printf("  a transfer failed (ours %.1f, reference %.1f and %.1f)\n", ours, own, same);
    return;
  }
  double ours_net = ours - kEnginePauses;
  std::printf("  our engine, with its pauses:         %7.1f s  efficiency %.3f\n", ours,
              efficiency(ours));
  std::printf("  our engine, without the pauses:      %7.1f s  efficiency %.3f\n", ours_net,
              efficiency(ours_net));
  std::printf("  Kermit as sender, its own prefixing: %7.1f s  efficiency %.3f\n", own,
              efficiency(own));
  std::printf("  Kermit as sender, prefixing as ours: %7.1f s  efficiency %.3f\n", same,
              efficiency(same));
  std::printf("  time ratio ours/reference prefixing as ours: %.3f with the pauses, %.3f without\n",
              ours / same, ours_net / same);
}

// A serial line at 19200 bit/s with and without a delay each way (a modem
// that buffers): ours as on a line with hardware flow control (only the
// framing prefixed), beside the Kermit program with its defaults and its
// best settings, as ratios to the line's own rate.
void ReportSerialLatency(const fs::path& postscript, const fs::path& binary, const fs::path& host) {
  constexpr uint32_t kSpeed = 19200;
  std::printf(
      "serial line at %u bits/s with a delay each way (medians of 3; ratios to the "
      "line's %u bytes/s)\n",
      kSpeed, kSpeed / 10);
  std::printf("  %-30s %8s %8s %8s\n", "sample", "ours", "Kermit", "best");
  struct Row {
    const char* name;
    fs::path file;
    uint32_t delay_ms;
  };
  for (const Row& row :
       {Row{"PostScript, 150 ms", postscript, 150}, Row{"random binary, 150 ms", binary, 150},
        Row{"random binary, 0 ms", binary, 0}}) {
    const Line line{kSpeed, 0, 1, row.delay_ms, true};
    double size = static_cast<double>(fs::file_size(row.file));
    auto ratio = [&](double seconds) {
      char text[16];
      if (seconds <= 0) return std::string(seconds == -2 ? "differs" : "failed");
      std::snprintf(text, sizeof text, "%.3fx", size / (seconds * kSpeed / 10.0));
      return std::string(text);
    };
    fs::path where = host / std::to_string(row.delay_ms);
    double ours = MedianOfThree([&] { return SendWithOurEngine(row.file, where, line, true); });
    double theirs = MedianOfThree(
        [&] { return SendWithKermit(row.file, where, line, KermitSettings::kDefaults); });
    double best =
        MedianOfThree([&] { return SendWithKermit(row.file, where, line, KermitSettings::kBest); });
    // Ours without its fixed pauses (one second before the transaction, two after).
    std::printf("  %-30s %8s %8s %8s\n", row.name,
                ratio(ours > 0 ? ours - kEnginePauses : ours).c_str(), ratio(theirs).c_str(),
                ratio(best).c_str());
  }
}

void ReportNetwork(const fs::path& file, const fs::path& host) {
  double size = static_cast<double>(fs::file_size(file));
  std::printf("random binary sample, %.0f bytes over TCP through a latency relay (medians of 3)\n",
              size);
  std::printf("  %-22s %12s %12s %12s %12s\n", "link", "ours", "Kermit", "Kermit best", "the link");
  for (const Latency& link : {Latency{0, 0}, Latency{0, 1000000}, Latency{10, 1000000},
                              Latency{50, 1000000}, Latency{150, 0}}) {
    double ours =
        MedianOfThree([&] { return SendOverNetworkWithOurEngine(file, host / "ours", link); });
    double theirs = MedianOfThree(
        [&] { return SendOverNetworkWithKermit(file, host / "theirs", link, false); });
    double best =
        MedianOfThree([&] { return SendOverNetworkWithKermit(file, host / "best", link, true); });
    double raw = MedianOfThree([&] { return RawLinkSeconds(static_cast<size_t>(size), link); });
    std::string name =
        std::to_string(link.delay_ms) + " ms each way, " +
        (link.bytes_per_second ? std::to_string(link.bytes_per_second / 1000) + " KB/s"
                               : std::string("no cap"));
    auto rate = [&](double seconds) {
      char text[32];
      if (seconds <= 0) return std::string("failed");
      std::snprintf(text, sizeof text, "%.0f KB/s", size / seconds / 1000);
      return std::string(text);
    };
    // Ours from its Send-Init to the last acknowledgement (a network link
    // pauses for nothing), theirs the same as the relay saw it.
    std::printf("  %-22s %12s %12s %12s %12s", name.c_str(), rate(ours).c_str(),
                rate(theirs).c_str(), rate(best).c_str(), rate(raw).c_str());
    if (ours > 0 && raw > 0) std::printf("   ours %.2fx the link", raw / ours);
    std::printf("\n");
  }
}

// Many small files in one batch each way, beside the link's time for their bytes.
void ReportManyFiles(const fs::path& work) {
  std::printf("files of 20 KB in one batch over TCP through the latency relay (medians of 3)\n");
  std::printf("  %-34s %10s %10s %10s\n", "order", "ours", "Kermit", "the link");
  for (int count : {50, 150}) {
    fs::path directory = work / ("many" + std::to_string(count));
    fs::create_directories(directory);
    std::vector<fs::path> files;
    for (int k = 0; k < count; ++k) {
      files.push_back(directory / ("slide" + std::to_string(1000 + k) + ".bin"));
      std::ofstream(files.back(), std::ios::binary) << RandomSample(20000).substr(0, 20000 - k);
    }
    for (const Latency& link : {Latency{0, 0}, Latency{50, 1000000}}) {
      std::string tag = std::to_string(count) + "-" + std::to_string(link.delay_ms);
      double ours =
          MedianOfThree([&] { return SendManyWithOurEngine(files, work / ("ours" + tag), link); });
      double theirs =
          MedianOfThree([&] { return SendManyWithKermit(files, work / ("theirs" + tag), link); });
      double raw =
          MedianOfThree([&] { return RawLinkSeconds(static_cast<size_t>(count) * 20000, link); });
      std::string name = std::to_string(count) + " files, " + std::to_string(link.delay_ms) +
                         " ms each way" + (link.bytes_per_second ? ", 1 MB/s" : "");
      std::printf("  %-34s %9.2fs %9.2fs %9.2fs\n", name.c_str(), ours, theirs, raw);
    }
  }
}

// Processor time per MB of each sender over loopback, the Kermit program's
// start and end taken off.
void ReportProcessorTime(const fs::path& work, size_t size) {
  std::printf("processor time per MB, %zu bytes over loopback TCP (medians of 3)\n", size);
  std::printf("  %-22s %12s %12s\n", "sample", "ours", "Kermit");
  double start = MedianOfThree([&] { return KermitProcessorSeconds(std::nullopt, work); });
  const double megabytes = static_cast<double>(size) / 1e6;
  for (bool postscript : {false, true}) {
    fs::path file = work / (postscript ? "processor.ps" : "processor.bin");
    std::ofstream(file, std::ios::binary)
        << (postscript ? PostScriptSample(size) : RandomSample(size));
    double ours = MedianOfThree([&] { return OurProcessorSeconds(file, work / "cpu-ours"); });
    double theirs =
        MedianOfThree([&] { return KermitProcessorSeconds(file, work / "cpu-theirs"); });
    auto per_megabyte = [&](double seconds) {
      char text[32];
      if (seconds < 0) return std::string("failed");
      std::snprintf(text, sizeof text, "%.1f ms", seconds * 1000 / megabytes);
      return std::string(text);
    };
    std::printf("  %-22s %12s %12s\n", postscript ? "PostScript" : "random binary",
                per_megabyte(ours).c_str(),
                per_megabyte(theirs < 0 || start < 0 ? -1 : std::max(0.0, theirs - start)).c_str());
    fs::remove(file);
  }
}

void ReportNoisy(const fs::path& file, const fs::path& host, uint32_t speed, double rate,
                 int transfers) {
  std::printf("noisy line, 1 byte in %.0f corrupted, %d transfers of %ju bytes at %u bits/s\n",
              1 / rate, transfers, static_cast<uintmax_t>(fs::file_size(file)), speed);
  int ours = 0, theirs = 0, ours_wrong = 0, theirs_wrong = 0;
  double ours_time = 0, theirs_time = 0;
  for (int i = 0; i < transfers; ++i) {
    const Line noisy{speed, rate, static_cast<uint32_t>(100 + i)};
    std::string run = std::to_string(i);
    double a = SendWithOurEngine(file, host / ("ours" + run), noisy);
    double b =
        SendWithKermit(file, host / ("theirs" + run), noisy, KermitSettings::kOursOurPrefixing);
    if (a > 0) ++ours, ours_time += a;
    if (b > 0) ++theirs, theirs_time += b;
    if (a == -2) ++ours_wrong;
    if (b == -2) ++theirs_wrong;
    std::printf("  run %2d: ours %s, reference %s\n", i + 1, a > 0 ? "delivered" : "failed",
                b > 0 ? "delivered" : "failed");
    std::fflush(stdout);
  }
  std::printf(
      "  delivered: ours %d of %d (mean %.1f s), the Kermit program %d of %d (mean %.1f s)\n", ours,
      transfers, ours ? ours_time / ours : 0.0, theirs, transfers,
      theirs ? theirs_time / theirs : 0.0);
  std::printf("  reported sent with other content: ours %d, the Kermit program %d\n", ours_wrong,
              theirs_wrong);
}

// Our engine against a server of the caller's: a random sample of size
// bytes, once alone and as files of a tenth in one batch, timed (medians
// of 3); the server's copies are its own to check.
int ReportPort(const std::string& port, uint32_t speed, size_t size, const fs::path& work) {
  const bool network = platform::PortNetworkAddress(port).has_value();
  std::printf("our engine to the server on %s%s (medians of 3)\n", port.c_str(),
              network ? "" : (", " + std::to_string(speed) + " bit/s").c_str());
  std::ofstream(work / "port.bin", std::ios::binary) << RandomSample(size);
  std::vector<fs::path> tenths;
  for (int k = 0; k < 10; ++k) {
    tenths.push_back(work / ("port" + std::to_string(k) + ".bin"));
    std::ofstream(tenths.back(), std::ios::binary) << RandomSample(size / 10);
  }
  // One connection for every run, as a server on a socket serves one.
  OurSender sender(port, speed, network, network);
  if (!sender.Open()) {
    std::printf("  the port cannot be opened\n");
    return 1;
  }
  auto run = [&](const std::vector<fs::path>& files) {
    return MedianOfThree([&] {
      auto start = std::chrono::steady_clock::now();
      bool all = true;
      for (const fs::path& file : files)
        all = sender.engine
                      .SendFileInBatch({file.string(), file.filename().string()},
                                       static_cast<int>(speed))
                      .outcome == kermit::FileOutcome::kArrived &&
              all;
      sender.engine.EndBatch();
      double elapsed = Seconds(start) - kEnginePauses;
      return all ? elapsed : -1.0;
    });
  };
  double one = run({work / "port.bin"});
  double batch = run(tenths);
  sender.line.ClosePort();
  if (one < 0 || batch < 0) {
    std::printf("  a transfer failed (the port, or the server, refused it)\n");
    return 1;
  }
  std::printf("  one file of %zu bytes:      %7.2f s  %8.0f bytes/s (without the pauses)\n", size,
              one, static_cast<double>(size) / one);
  std::printf("  ten files of %zu in a batch: %7.2f s\n", size / 10, batch);
  return 0;
}

constexpr size_t kProcessorSampleSize = 50 * 1000 * 1000;

constexpr const char* kUsage =
    "usage: kermit_benchmark [--network | --latency | --serial | --processor]\n"
    "                        [ps-bytes [binary-bytes [slow-bytes [noisy-bytes\n"
    "                        [noisy-transfers [noisy-speed [network-bytes]]]]]]]\n"
    "       kermit_benchmark --port PORT [bytes [speed]]\n"
    "Sends samples to the system's Kermit server with our engine and with the Kermit\n"
    "program: clean serial lines at 19200 and 1200 bit/s, a noisy one, and TCP links\n"
    "through a latency relay. --network: the TCP rows alone (its one size: ps-bytes).\n"
    "--latency: the serial line with a delay each way alone (ps-bytes, binary-bytes).\n"
    "--serial: the clean serial lines at 19200 bit/s alone (ps-bytes, binary-bytes).\n"
    "--processor: the processor time per MB alone (its one size: ps-bytes).\n"
    "--port: our engine alone to the Kermit server on PORT (tcp:HOST:PORT,\n"
    "tls:HOST:PORT or a device at speed bit/s, 19200 by default), one file and a batch.\n";

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  bool network_only = !args.empty() && args[0] == "--network";
  bool latency_only = !args.empty() && args[0] == "--latency";
  bool processor_only = !args.empty() && args[0] == "--processor";
  bool serial_only = !args.empty() && args[0] == "--serial";
  if (network_only || latency_only || processor_only || serial_only) args.erase(args.begin());
  std::string port;
  if (!args.empty() && args[0] == "--port") {
    if (args.size() < 2 || !platform::IsPortName(args[1])) {
      std::fprintf(stderr,
                   "kermit_benchmark: --port takes tcp:HOST:PORT, tls:HOST:PORT or a "
                   "device\n%s",
                   kUsage);
      return 2;
    }
    port = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  std::vector<size_t> numbers;
  for (const std::string& arg : args) {
    size_t value = 0;
    auto [end, failure] = std::from_chars(arg.data(), arg.data() + arg.size(), value);
    if (failure != std::errc() || end != arg.data() + arg.size() || value == 0 ||
        numbers.size() == 7) {
      std::fprintf(stderr, "kermit_benchmark: %s is not a size or count\n%s", arg.c_str(), kUsage);
      return 2;
    }
    numbers.push_back(value);
  }
  auto argument = [&](size_t i, size_t def) { return i < numbers.size() ? numbers[i] : def; };
  size_t postscript_size = argument(0, 256 * 1024);
  size_t binary_size = argument(1, 64 * 1024);
  size_t slow_size = argument(2, 16 * 1024);
  size_t noisy_size = argument(3, 200 * 1024);
  int noisy_transfers = static_cast<int>(argument(4, 10));
  uint32_t noisy_speed = static_cast<uint32_t>(argument(5, 19200));
  size_t network_size = network_only ? argument(0, 1024 * 1024) : argument(6, 1024 * 1024);
  fs::path work = fs::temp_directory_path() / ("tozuk-benchmark-" + std::to_string(::getpid()));
  fs::create_directories(work);
  std::ofstream(work / "sample.ps", std::ios::binary) << PostScriptSample(postscript_size);
  std::ofstream(work / "sample.bin", std::ios::binary) << RandomSample(binary_size);
  std::ofstream(work / "slow.ps", std::ios::binary) << PostScriptSample(slow_size);
  std::ofstream(work / "noisy.ps", std::ios::binary) << PostScriptSample(noisy_size);
  std::ofstream(work / "network.bin", std::ios::binary) << RandomSample(network_size);
  if (!port.empty()) {
    int status =
        ReportPort(port, static_cast<uint32_t>(argument(1, 19200)), argument(0, 1024 * 1024), work);
    fs::remove_all(work);
    return status;
  }
  if (serial_only) {
    ReportClean("PostScript sample", work / "sample.ps", work / "ps", 19200);
    ReportClean("random binary sample", work / "sample.bin", work / "bin", 19200);
    fs::remove_all(work);
    return 0;
  }
  if (processor_only) {
    ReportProcessorTime(work, argument(0, kProcessorSampleSize));
    fs::remove_all(work);
    return 0;
  }
  if (latency_only) {
    ReportSerialLatency(work / "sample.ps", work / "sample.bin", work / "latency");
    fs::remove_all(work);
    return 0;
  }
  if (network_only) {
    ReportNetwork(work / "network.bin", work / "net");
    ReportManyFiles(work);
    ReportProcessorTime(work, kProcessorSampleSize);
    fs::remove_all(work);
    return 0;
  }
  ReportClean("PostScript sample", work / "sample.ps", work / "ps", 19200);
  ReportClean("random binary sample", work / "sample.bin", work / "bin", 19200);
  ReportClean("PostScript sample", work / "slow.ps", work / "slow", 1200);
  ReportSerialLatency(work / "sample.ps", work / "sample.bin", work / "latency");
  ReportNetwork(work / "network.bin", work / "net");
  ReportProcessorTime(work, kProcessorSampleSize);
  if (noisy_transfers > 0)
    for (double rate : {1.0 / 2000, 1.0 / 500})
      ReportNoisy(work / "noisy.ps", work / "noisy", noisy_speed, rate, noisy_transfers);
  fs::remove_all(work);
  return 0;
}
