// latency_relay: one TCP connection on loopback held for a delay each way
// and capped in rate, to a server's port; prints its own port as tozuk's
// port name, serves one client and ends when both ends have closed.
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/benchmark/latency_relay.h"

namespace {

constexpr const char* kUsage =
    "usage: latency_relay TARGET-PORT DELAY-MS [BYTES-PER-SECOND]\n"
    "Relays one connection on loopback to TARGET-PORT, each way DELAY-MS later and\n"
    "at most BYTES-PER-SECOND (no cap without it); prints tcp:127.0.0.1:PORT.\n";

bool Number(const std::string& text, long& value) {
  auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  return failure == std::errc() && end == text.data() + text.size() && value >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  long target = 0, delay = 0, rate = 0;
  if (args.size() < 2 || args.size() > 3 || !Number(args[0], target) || target == 0 ||
      target > 65535 || !Number(args[1], delay) || (args.size() == 3 && !Number(args[2], rate))) {
    std::fprintf(stderr, "latency_relay: %s", kUsage);
    return 2;
  }
  benchmark::LatencyRelay relay(static_cast<int>(target), std::chrono::milliseconds(delay),
                                static_cast<uint64_t>(rate));
  if (!relay.Start()) {
    std::fprintf(stderr, "latency_relay: no port to listen on\n");
    return 1;
  }
  std::printf("tcp:127.0.0.1:%d\n", relay.port());
  std::fflush(stdout);
  relay.Wait();
  return 0;
}
