// zukhost: the bureau on a pseudo-terminal, for tests and trials. It plays a
// Hayes-style modem and the service's host, and behind the host's GTKER and
// SERVER commands it runs the real Kermit server (Debian's kermit), which
// stores each order's files in a directory of its own.
//
//   zukhost [--link PATH] [--orders DIR] [--speed BPS] [--corrupt RATE]
//           [--fault busy|silent|noanswer|badacc|nokermit]
//
// It prints the device that tozuk opens as its port (and links PATH to it),
// then serves calls until it is stopped, printing each modem command it gets
// (the host's lines, the login among them, are never printed).
#include <fcntl.h>
#include <getopt.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tools/linemodel/far_program.h"
#include "tools/linemodel/line_model.h"

namespace {

namespace fs = std::filesystem;

struct Options {
  std::string link;
  fs::path orders = "orders";
  uint32_t speed = 19200;
  double corrupt = 0;
  std::string fault;
};

class Bureau {
 public:
  Bureau(const Options& options, const std::string& device) : options_(options), device_(device) {}

  void Serve() {
    if (!Open()) return;
    std::string line;
    for (;;) {
      char c = 0;
      pollfd wait{fd_, POLLIN, 0};
      if (::poll(&wait, 1, 1000) <= 0) continue;
      if (::read(fd_, &c, 1) != 1) continue;
      if (c == '\n') continue;
      if (c != '\r') {
        line += c;
        continue;
      }
      Answer(line);
      line.clear();
    }
  }

 private:
  bool Open() {
    fd_ = ::open(device_.c_str(), O_RDWR | O_NOCTTY);
    if (fd_ < 0) return false;
    termios raw{};
    ::tcgetattr(fd_, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(fd_, TCSANOW, &raw);
    return true;
  }
  void Say(const std::string& text) { (void)!::write(fd_, text.data(), text.size()); }

  void Answer(const std::string& line) {
    if (!online_) return Modem(line);
    if (line.empty()) return Say("\r\nUsername: ");
    if (line == "+++") return;  // the escape while still logged in
    if (!user_ok_) {
      user_ok_ = true;
      return Say("\r\nPassword: ");
    }
    if (!logged_in_) {
      logged_in_ = true;
      return Say("\r\n$ ");
    }
    if (line == "GTACC") return Say("\r\nACCOUNT: ");
    if (line == "GTORD") {
      order_pending_ = true;
      return Say("\r\n$ ");
    }
    if (line == "STAT") {
      if (order_pending_) {
        order_pending_ = false;
        char order[16];
        std::snprintf(order, sizeof order, "%05d", ++order_number_);
        order_ = order;
        return Say("\r\nORD:" + order_ + "*\r\n$ ");
      }
      return Say(options_.fault == "badacc" ? "\r\nBADACC\r\n$ " : "\r\nACCTOK\r\n$ ");
    }
    if (line == "GTKER" && options_.fault == "nokermit") return Say("\r\n$ ");  // no server free
    if (line == "GTKER" || line == "SET FILE TYPE BINARY") return Say("\r\n> ");
    if (line == "SERVER") return RunKermitServer();
    if (line == "EXIT") return Say("\r\n$ ");
    if (line.rfind("LOGOUT", 0) == 0) {
      online_ = user_ok_ = logged_in_ = false;  // the host ends the call
      return;
    }
    Say("\r\n$ ");  // the account line and anything else
  }

  void Modem(const std::string& line) {
    if (!line.empty()) std::printf("modem: %s\n", line.c_str()), std::fflush(stdout);
    if (options_.fault == "silent") return;
    if (line.find("ATD") != std::string::npos) {
      if (options_.fault == "busy") return Say("\r\nBUSY\r\n");
      if (options_.fault == "noanswer") return;  // dials on and on
      online_ = true;
      return Say("\r\nCONNECT 2400\r\n");
    }
    if (line.find("AT") != std::string::npos || line == "+++") Say("\r\nOK\r\n");
  }

  void RunKermitServer() {
    fs::path directory = options_.orders / order_;
    fs::create_directories(directory);
    ::close(fd_);
    linemodel::FarProgram kermit;
    if (kermit.Start({"kermit", "-Y", "-q", "-B", "-P", "-i", "-w", "-e", "2048", "-l", device_,
                      "-b", std::to_string(options_.speed), "-x"},
                     directory.string(), (directory / ".kermit.log").string())) {
      kermit.Wait(24 * 3600);
    }
    fs::remove(directory / ".kermit.log");
    Open();
    Say("\r\n> ");
  }

  Options options_;
  std::string device_;
  int fd_ = -1;
  bool online_ = false, user_ok_ = false, logged_in_ = false, order_pending_ = false;
  int order_number_ = 12344;
  std::string order_ = "X9999";
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  const option long_options[] = {
      {"link", required_argument, nullptr, 'l'},  {"orders", required_argument, nullptr, 'o'},
      {"speed", required_argument, nullptr, 's'}, {"corrupt", required_argument, nullptr, 'c'},
      {"fault", required_argument, nullptr, 'f'}, {nullptr, 0, nullptr, 0}};
  for (int code; (code = ::getopt_long(argc, argv, "", long_options, nullptr)) != -1;) {
    switch (code) {
      case 'l':
        options.link = optarg;
        break;
      case 'o':
        options.orders = optarg;
        break;
      case 's':
        options.speed = static_cast<uint32_t>(std::strtoul(optarg, nullptr, 10));
        break;
      case 'c':
        options.corrupt = std::strtod(optarg, nullptr);
        break;
      case 'f':
        options.fault = optarg;
        break;
      default:
        std::fprintf(stderr,
                     "usage: zukhost [--link PATH] [--orders DIR] [--speed BPS] "
                     "[--corrupt RATE] [--fault busy|silent|noanswer|badacc|nokermit]\n");
        return 2;
    }
  }
  linemodel::LineModel line;
  if (!line.Start({options.speed, options.corrupt, 0, 1})) {
    std::fprintf(stderr, "zukhost: no pseudo-terminal\n");
    return 1;
  }
  if (!options.link.empty()) {
    fs::remove(options.link);
    fs::create_symlink(line.near_device(), options.link);
  }
  std::printf("%s\n", line.near_device().c_str());
  std::fflush(stdout);
  Bureau(options, line.far_device()).Serve();
  return 0;
}
