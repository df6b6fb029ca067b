/*
 * Plays the answering side of a telephone line: a modem that takes AT commands, and behind it a
 * host that logs the caller in, checks an account, numbers orders and runs a Kermit server. Serve
 * polls the line, and OnLineByte passes each byte to the modem's command line, the running server
 * or the host's input line, depending on data_mode_ and kermit_. The host's dialogue is a state
 * machine in host_, moved on by HostLine and ShellCommand. The server has a pseudo-terminal of its
 * own, whose output RelayFromServer copies to the line.
 */
#include "tools/zukhost/bureau.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "tools/linemodel/line_model.h"

namespace zukhost {
namespace {

namespace fs = std::filesystem;

// A Hayes modem's default escape guard time (S12 = 50, in fiftieths of a
// second), with room for the scheduling of the sender's pause.
constexpr auto kGuard = std::chrono::milliseconds(900);

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t put = ::write(fd, data, size);
    if (put > 0) {
      data += put;
      size -= static_cast<size_t>(put);
      continue;
    }
    if (put < 0 && errno != EAGAIN && errno != EINTR) return false;
    // A full buffer is no failure: it waits up to a second for room and tries again, so the call
    // returns only when all is written or the descriptor fails.
    pollfd wait{fd, POLLOUT, 0};
    if (::poll(&wait, 1, 1000) < 0 && errno != EINTR) return false;
  }
  return true;
}

// The answer of a modem whose carrier is the fastest of its day that the
// line's speed allows; the computer's side of the modem runs at the speed.
std::string ConnectAnswer(uint32_t speed) {
  // A speed of 19200 answers CONNECT 9600; one of 300 is below every step and gets the bare
  // CONNECT.
  uint32_t carrier = 0;
  for (uint32_t step : {1200u, 2400u, 4800u, 9600u})
    if (step <= speed) carrier = step;
  return carrier == 0 ? "\r\nCONNECT\r\n" : "\r\nCONNECT " + std::to_string(carrier) + "\r\n";
}

// The number after the highest order the directory already holds (a
// directory named by its five digits), so that a bureau started again
// never numbers an order as one it received before; first when none is
// higher.
int NextFreeOrder(const std::filesystem::path& orders, int first) {
  int next = first;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(orders, error)) {
    std::string name = entry.path().filename().string();
    // Only digits get through to stoi, which would throw on other names. With 00007 and 00012
    // present and first 1, the result is 13.
    if (!entry.is_directory(error) || name.size() != 5 ||
        !std::all_of(name.begin(), name.end(),
                     [](unsigned char c) { return std::isdigit(c) != 0; }))
      continue;
    next = std::max(next, std::stoi(name) + 1);
  }
  return next;
}

}  // namespace

Bureau::Bureau(const BureauOptions& options)
    : options_(options), next_order_(NextFreeOrder(options.orders, options.first_order)) {}

Bureau::~Bureau() { StopServer(); }

bool Bureau::Serve(int line) {
  line_ = line;
  // The state of one call starts afresh here, while next_order_ runs on from call to call.
  online_ = data_mode_ = dialling_ = false;
  hung_up_ = false;
  from_caller_ = 0;
  command_.clear();
  last_byte_ = Clock::now();
  bool reset = false;
  while (!hung_up_ && !reset) {
    // The server's descriptor is polled only while the server runs. The 50 ms limit keeps the
    // checks for the escape pause and the server's end going on a silent line.
    pollfd fds[2] = {{line_, POLLIN, 0}, {server_master_, POLLIN, 0}};
    nfds_t count = kermit_.running() ? 2 : 1;
    if (::poll(fds, count, 50) < 0 && errno != EINTR) break;
    Clock::time_point now = Clock::now();
    if (count == 2 && (fds[1].revents & POLLIN)) RelayFromServer();
    // Wait(0) only looks, without waiting. It forgets the process once it has ended, so
    // ServerEnded runs once for each server.
    if (kermit_.running() && kermit_.Wait(0)) ServerEnded();
    // Checked before new bytes are read, so a byte that comes after the pause already meets the
    // modem's command mode.
    if (pluses_ == 3 && now - last_byte_ >= kGuard) Escape();
    if (fds[0].revents & POLLIN) {
      char buffer[4096];
      ssize_t got = ::read(line_, buffer, sizeof buffer);
      if (got <= 0) break;
      from_caller_ += static_cast<uint64_t>(got);
      // The whole read that reaches the limit is thrown away: with a limit of 1000 and 990
      // received, a read of 64 bytes resets the call and none of the 64 is handled.
      if (options_.reset_after > 0 && from_caller_ >= options_.reset_after) {
        Event("call: reset");
        reset = true;
        break;
      }
      for (ssize_t i = 0; i < got && !hung_up_; ++i) OnLineByte(buffer[i], now);
    } else if (fds[0].revents & (POLLHUP | POLLERR)) {
      break;
    }
  }
  // A logout has already cleared online_, so the call's end is not reported twice.
  if (online_) EndCall("the line went dead");
  line_ = -1;
  return reset;
}

void Bureau::OnLineByte(char byte, Clock::time_point now) {
  // Must be taken before last_byte_ moves on. Bytes of one read share the same time, so only the
  // first of them can follow a silence.
  bool after_silence = now - last_byte_ >= kGuard;
  last_byte_ = now;
  if (!data_mode_) return CommandByte(byte);
  // The first plus needs the silence before it, the next two only have to follow, and a fourth
  // sets the count back to 0. The pluses still go on to the server or host as data.
  if (byte == '+' && (pluses_ == 0 ? after_silence : pluses_ < 3))
    ++pluses_;
  else
    pluses_ = 0;
  if (kermit_.running()) {
    if (!WriteAll(server_master_, &byte, 1)) StopServer();
    return;
  }
  HostByte(byte);
}

void Bureau::CommandByte(char byte) {
  if (dialling_) {  // a key pressed while the modem dials ends the dial
    dialling_ = false;
    command_.clear();
    return Say("\r\nNO CARRIER\r\n");
  }
  if (!options_.faults.silent) Say(std::string(1, byte));  // the modem's echo
  if (byte == '\n') return;
  if (byte != '\r') {
    command_ += byte;
    return;
  }
  std::string line;
  // The swap leaves command_ empty for the next command before this one is acted on.
  line.swap(command_);
  Command(line);
}

void Bureau::Command(const std::string& line) {
  if (!line.empty()) Event("modem: " + line);
  if (options_.faults.silent) return;
  std::string upper = Upper(line);
  // Anything before the AT is skipped, so xATDT123 is carried out as DT123, a dial.
  size_t at = upper.find("AT");
  if (at == std::string::npos) return;  // not a command: a modem ignores it
  std::string command = upper.substr(at + 2);
  if (command.rfind('D', 0) == 0) return Dial();
  if (command.rfind('H', 0) == 0 || command.rfind('Z', 0) == 0) {
    if (online_) EndCall("hung up");
    return Say("\r\nOK\r\n");
  }
  // Returns to a call that Escape left standing; without a call, O gets the plain OK below.
  if (command == "O" && online_) {
    data_mode_ = true;
    return Say(ConnectAnswer(options_.speed));
  }
  Say("\r\nOK\r\n");  // S-registers and everything else
}

void Bureau::Dial() {
  if (online_) return Say("\r\nERROR\r\n");
  const Faults& faults = options_.faults;
  if (faults.no_dial_tone) return Say("\r\nNO DIALTONE\r\n");
  if (faults.busy) return Say("\r\nBUSY\r\n");
  if (faults.no_answer) {
    // Nothing is said: the dial stays open until CommandByte sees a key.
    dialling_ = true;
    return;
  }
  online_ = data_mode_ = true;
  // The host stays silent until the caller's first carriage return, and the account must be given
  // anew in each call.
  host_ = HostState::kAsleep;
  host_line_.clear();
  account_ok_ = order_pending_ = false;
  Event("call: connected");
  Say(ConnectAnswer(options_.speed));
}

void Bureau::Escape() {
  pluses_ = 0;
  host_line_.clear();  // the "+++" is no command for the host
  // Only the mode changes: the call, the host's state and a running server stay as they are.
  data_mode_ = false;
  Say("\r\nOK\r\n");
}

void Bureau::EndCall(const char* why) {
  StopServer();
  online_ = data_mode_ = false;
  host_ = HostState::kAsleep;
  Event(std::string("call: ended, ") + why);
}

void Bureau::HostByte(char byte) {
  if (byte == '\n') return;
  if (byte != '\r') {
    host_line_ += byte;
    if (host_ != HostState::kPassword) Say(std::string(1, byte));  // the host's echo
    return;
  }
  std::string line;
  line.swap(host_line_);
  HostLine(line);
}

void Bureau::HostLine(const std::string& line) {
  switch (host_) {
    // The text of the waking line is ignored; its end alone brings the prompt.
    case HostState::kAsleep:
      host_ = HostState::kUser;
      return Say("\r\nUsername: ");
    case HostState::kUser:
      if (line.empty()) return Say("\r\nUsername: ");
      user_ = line;
      host_ = HostState::kPassword;
      return Say("\r\nPassword: ");
    case HostState::kPassword:
      // The user name is compared without regard to case, the password exactly. After a refusal
      // the host sleeps again, so another line is needed to get a new prompt.
      if (Upper(user_) != Upper(options_.user) || line != options_.password ||
          options_.faults.authorization) {
        Event("host: authorization failure");
        host_ = HostState::kAsleep;
        return Say("\r\nUser authorization failure\r\n");
      }
      Event("host: logged in");
      host_ = HostState::kShell;
      return Say("\r\n\r\n  Welcome to the Zukora order host\r\n\r\n$ ");
    case HostState::kAccount:
      // Accepted or refused, the caller gets the same prompt and learns the result only from STAT.
      account_ok_ =
          !options_.faults.bad_account && (line == "CREDITC" || options_.accounts.count(line) > 0);
      Event(account_ok_ ? "host: account accepted" : "host: account refused");
      host_ = HostState::kShell;
      return Say("\r\n$ ");
    case HostState::kKermit: {
      std::string command = Upper(line);
      // The state stays kKermit, so the caller is back at this prompt when the server ends.
      if (command == "SERVER") return StartServer();
      if (command == "EXIT") {
        host_ = HostState::kShell;
        return Say("\r\n$ ");
      }
      return Say("\r\n> ");  // SET FILE TYPE BINARY and the like
    }
    case HostState::kShell:
      return ShellCommand(Upper(line));
  }
}

void Bureau::ShellCommand(const std::string& command) {
  if (command == "GTACC") {
    host_ = HostState::kAccount;
    return Say("\r\nACCOUNT: ");
  }
  if (command == "GTORD") {
    // Without an accepted account no order is pending, and the next STAT answers BADACC.
    order_pending_ = account_ok_;
    return Say("\r\n$ ");
  }
  if (command == "STAT") {
    if (!order_pending_) return Say(account_ok_ ? "\r\nACCTOK\r\n$ " : "\r\nBADACC\r\n$ ");
    // Each GTORD yields one number; a second STAT answers ACCTOK.
    order_pending_ = false;
    char number[16];
    // The remainder keeps the number to five digits: 7 becomes 00007, and 00000 follows 99999.
    std::snprintf(number, sizeof number, "%05d", next_order_++ % 100000);
    order_ = number;
    Event("host: order " + order_);
    return Say("\r\nORD:" + order_ + "*\r\n$ ");
  }
  if (command == "GTKER") {
    if (options_.faults.no_kermit || !account_ok_) return Say("\r\n$ ");
    host_ = HostState::kKermit;
    return Say("\r\n> ");
  }
  if (command.rfind("LOGOUT", 0) == 0) {
    if (options_.faults.hold_logout) return Event("host: logout held");  // never answered
    Say("\r\n  " + user_ + " logged out\r\n");
    EndCall("logged out");
    // When the line is kept, EndCall has already put the modem back in command mode, so the caller
    // can dial again.
    hung_up_ = options_.hang_up_on_logout;
    if (hung_up_) return;              // the connection closes
    return Say("\r\nNO CARRIER\r\n");  // the host ends the call
  }
  Say("\r\n$ ");  // EXIT, an empty line and anything else
}

void Bureau::StartServer() {
  std::string device;
  // The bureau keeps the slave open as well, so the master is not hung up before the program opens
  // the device or after it exits.
  if (!linemodel::OpenRawPseudoTerminal(server_master_, server_slave_, device)) {
    Event("server: no pseudo-terminal");
    return Say("\r\n> ");
  }
  server_directory_ = options_.orders / order_;
  fs::create_directories(server_directory_);
  const char* settings = options_.reliable_link ? "set reliable on, set streaming on" : "";
  std::vector<std::string> command = options_.kermit_program;
  if (command.empty()) {
    command = linemodel::KermitServerCommand(device, options_.speed, settings);
  } else {
    // A program from the options is given only the device; the speed and the settings go to the
    // default command alone.
    command.insert(command.end(), {"-l", device});
  }
  if (!kermit_.Start(command, server_directory_.string(),
                     (server_directory_ / ".kermit.log").string())) {
    Event("server: kermit cannot be started");
    StopServer();
    return Say("\r\n> ");
  }
  Event("server: started for order " + order_);
}

void Bureau::RelayFromServer() {
  char buffer[4096];
  // The master is non-blocking, so the read fails once it is drained and the loop ends.
  for (;;) {
    ssize_t got = ::read(server_master_, buffer, sizeof buffer);
    if (got <= 0) return;
    if (!WriteAll(line_, buffer, static_cast<size_t>(got))) return;
  }
}

void Bureau::ServerEnded() {
  // Must come before StopServer, which closes the master and would lose what is still unread.
  RelayFromServer();  // its last acknowledgement
  StopServer();
  Event("server: ended");
  Say("\r\n> ");
}

void Bureau::StopServer() {
  // The program is ended before its terminal is closed. Kill does nothing when none runs, so
  // StopServer can be called again at any time.
  kermit_.Kill();
  for (int* fd : {&server_master_, &server_slave_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
  if (!server_directory_.empty()) {
    std::error_code ignored;
    fs::remove(server_directory_ / ".kermit.log", ignored);
    // Cleared so that a later call does not touch this order's directory again.
    server_directory_.clear();
  }
}

void Bureau::Say(const std::string& text) {
  // Outside Serve line_ is -1 and the text is dropped.
  if (line_ >= 0) WriteAll(line_, text.data(), text.size());
}

void Bureau::Event(const std::string& text) {
  if (options_.trace)
    std::printf(
        "%.3f %s\n",
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count(),
        text.c_str());
  else
    std::printf("%s\n", text.c_str());
  // Flushed at once, so that a program reading the events through a pipe sees each as it happens.
  std::fflush(stdout);
}

}  // namespace zukhost
