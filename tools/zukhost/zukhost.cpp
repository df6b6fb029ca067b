// zukhost: the bureau simulator, for tests, trials and the demo. It plays a
// Hayes-style modem and the service's host, and behind the host's GTKER and
// SERVER commands it runs the real Kermit server (Debian's kermit), or the
// receiver --kermit names, which stores each order's files in a directory of
// its own.
//
// On a pseudo-terminal (the default) it prints the device that tozuk opens as
// its port, and links PATH to it on request; the line between can be held to
// a speed, corrupt or drop bytes and be cut. With --tcp it listens on a
// loopback port instead and prints the port name tcp:127.0.0.1:PORT; with
// --tls CERT KEY as well, over TLS with that certificate (tls:127.0.0.1:PORT).
// Each event of a call is printed (the modem commands among them, never the
// host's lines, so the login stays out of the output).
#include <arpa/inet.h>
#include <fcntl.h>
#include <getopt.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "tools/linemodel/line_model.h"
#include "tools/zukhost/bureau.h"
#include "tools/zukhost/tls_relay.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: zukhost [--link PATH] [--orders DIR] [--speed BPS] [--corrupt RATE] [--drop RATE]\n"
    "               [--cut-after BYTES] [--reset-after BYTES] [--tcp PORT] [--tls CERT KEY]\n"
    "               [--user NAME] [--password WORD]\n"
    "               [--accounts A,B,...] [--first-order N] [--trace]\n"
    "               [--kermit 'PROGRAM [ARG...]']\n"
    "               [--fault "
    "busy,noanswer,nodialtone,silent,authorization,badacc,nokermit,holdlogout]\n";

struct Options {
  zukhost::BureauOptions bureau;
  std::string link;
  linemodel::LineOptions line{19200, 0, 0, 1};
  int tcp_port = -1;
  std::string tls_certificate, tls_key;  // both set: the port speaks TLS
  bool help = false;
};

std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> items;
  std::stringstream stream(list);
  for (std::string item; std::getline(stream, item, ',');)
    if (!item.empty()) items.push_back(item);
  return items;
}

bool ParseFaults(const std::string& list, zukhost::Faults& faults) {
  for (const std::string& fault : Split(list)) {
    bool* flag = fault == "busy"            ? &faults.busy
                 : fault == "noanswer"      ? &faults.no_answer
                 : fault == "nodialtone"    ? &faults.no_dial_tone
                 : fault == "silent"        ? &faults.silent
                 : fault == "authorization" ? &faults.authorization
                 : fault == "badacc"        ? &faults.bad_account
                 : fault == "nokermit"      ? &faults.no_kermit
                 : fault == "holdlogout"    ? &faults.hold_logout
                                            : nullptr;
    if (flag == nullptr) return false;
    *flag = true;
  }
  return true;
}

bool ParseOptions(int argc, char** argv, Options& options) {
  const option long_options[] = {{"link", required_argument, nullptr, 'l'},
                                 {"orders", required_argument, nullptr, 'o'},
                                 {"speed", required_argument, nullptr, 's'},
                                 {"corrupt", required_argument, nullptr, 'c'},
                                 {"drop", required_argument, nullptr, 'd'},
                                 {"cut-after", required_argument, nullptr, 'x'},
                                 {"reset-after", required_argument, nullptr, 'r'},
                                 {"tcp", required_argument, nullptr, 't'},
                                 {"tls", required_argument, nullptr, 'S'},
                                 {"help", no_argument, nullptr, 'h'},
                                 {"user", required_argument, nullptr, 'u'},
                                 {"password", required_argument, nullptr, 'p'},
                                 {"accounts", required_argument, nullptr, 'a'},
                                 {"first-order", required_argument, nullptr, 'n'},
                                 {"trace", no_argument, nullptr, 'T'},
                                 {"fault", required_argument, nullptr, 'f'},
                                 {"kermit", required_argument, nullptr, 'k'},
                                 {nullptr, 0, nullptr, 0}};
  zukhost::BureauOptions& bureau = options.bureau;
  for (int code; (code = ::getopt_long(argc, argv, "", long_options, nullptr)) != -1;) {
    switch (code) {
      case 'l':
        options.link = optarg;
        break;
      case 'o':
        bureau.orders = optarg;
        break;
      case 's':
        bureau.speed = options.line.bits_per_second =
            static_cast<uint32_t>(std::strtoul(optarg, nullptr, 10));
        break;
      case 'c':
        options.line.corrupt_rate = std::strtod(optarg, nullptr);
        break;
      case 'd':
        options.line.drop_rate = std::strtod(optarg, nullptr);
        break;
      case 'x':
        options.line.cut_after_bytes = std::strtoull(optarg, nullptr, 10);
        break;
      case 'r':
        bureau.reset_after = std::strtoull(optarg, nullptr, 10);
        break;
      case 't':
        options.tcp_port = std::atoi(optarg);
        break;
      case 'h':
        options.help = true;
        break;
      case 'S':  // --tls CERT KEY: the key is the next word
        if (optind >= argc) return false;
        options.tls_certificate = optarg;
        options.tls_key = argv[optind++];
        if (options.tcp_port < 0) options.tcp_port = 0;
        break;
      case 'u':
        bureau.user = optarg;
        break;
      case 'p':
        bureau.password = optarg;
        break;
      case 'a': {
        std::vector<std::string> accounts = Split(optarg);
        bureau.accounts = {accounts.begin(), accounts.end()};
        break;
      }
      case 'n':
        bureau.first_order = std::atoi(optarg);
        break;
      case 'T':
        bureau.trace = true;
        break;
      case 'f':
        if (!ParseFaults(optarg, bureau.faults)) return false;
        break;
      case 'k': {  // words apart by spaces: no shell between
        std::stringstream words(optarg);
        bureau.kermit_program.clear();
        for (std::string word; words >> word;) bureau.kermit_program.push_back(word);
        if (bureau.kermit_program.empty()) return false;
        break;
      }
      default:
        return false;
    }
  }
  return optind == argc;
}

int ServeTcp(const Options& options) {
  int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int yes = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(options.tcp_port));
  socklen_t length = sizeof address;
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(listener, 1) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    std::perror("zukhost: the port cannot be opened");
    return 1;
  }
  std::unique_ptr<zukhost::TlsRelay> tls;
  if (!options.tls_certificate.empty()) {
    std::string reason;
    tls = zukhost::TlsRelay::Create(options.tls_certificate, options.tls_key, reason);
    if (!tls) {
      std::fprintf(stderr, "zukhost: the certificate cannot be used: %s\n", reason.c_str());
      return 1;
    }
  }
  std::printf("%s:127.0.0.1:%u\n", tls ? "tls" : "tcp", ntohs(address.sin_port));
  std::fflush(stdout);
  zukhost::BureauOptions network = options.bureau;
  network.hang_up_on_logout = true;  // as a host on the network does
  network.reliable_link = true;
  zukhost::Bureau bureau(network);
  for (;;) {
    int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    ::setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    std::string reason;
    bool reset = false;
    if (!tls)
      reset = bureau.Serve(connection);
    else if (!tls->Serve(
                 connection, [&bureau, &reset](int line) { return reset = bureau.Serve(line); },
                 reason))
      std::printf("tls: handshake refused: %s\n", reason.c_str());
    std::fflush(stdout);
    if (reset) {  // closed with unsent data discarded: the peer sees a reset
      linger abort{1, 0};
      ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    }
    ::close(connection);
  }
}

// The signals that end the bureau, blocked before any thread starts so that
// they come to the link's watcher alone.
sigset_t BlockEndingSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&signals, signal);
  ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  return signals;
}

// The link goes with the bureau that made it: on one of the signals it is
// removed (where it still leads to this bureau's line), and the signal then
// ends the program as it would have.
void RemoveLinkOnSignal(sigset_t signals, const std::string& link, const std::string& device) {
  std::thread([signals, link, device] {
    int signal = 0;
    if (::sigwait(&signals, &signal) != 0) return;
    std::error_code ignored;
    if (fs::read_symlink(link, ignored) == device) fs::remove(link, ignored);
    ::signal(signal, SIG_DFL);
    ::pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
    ::raise(signal);
  }).detach();
}

int ServePseudoTerminal(const Options& options) {
  sigset_t ending = BlockEndingSignals();
  linemodel::LineModel line;
  if (!line.Start(options.line)) {
    std::fprintf(stderr, "zukhost: no pseudo-terminal\n");
    return 1;
  }
  if (!options.link.empty()) {
    std::error_code ignored;
    fs::remove(options.link, ignored);
    fs::create_symlink(line.near_device(), options.link);
    RemoveLinkOnSignal(ending, options.link, line.near_device());
  } else {
    ::pthread_sigmask(SIG_UNBLOCK, &ending, nullptr);
  }
  std::printf("%s\n", line.near_device().c_str());
  std::fflush(stdout);
  // The line model made the device raw.
  int far = ::open(line.far_device().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (far < 0) return 1;
  zukhost::Bureau bureau(options.bureau);
  bureau.Serve(far);  // until the line is cut
  ::close(far);
  std::printf("line: cut\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A client that goes mid-order is that call's end, never the bureau's.
  ::signal(SIGPIPE, SIG_IGN);
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  return options.tcp_port >= 0 ? ServeTcp(options) : ServePseudoTerminal(options);
}
