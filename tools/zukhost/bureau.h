// The bureau's end of a line: a Hayes-style modem and, once a call is
// connected, the service's host, with the system's Kermit server behind the
// host's SERVER command. The modem stays in the path while the server runs,
// so the escape and the hang-up end a call at any moment.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tools/linemodel/far_program.h"

namespace zukhost {

struct Faults {
  bool busy = false;           // the number is engaged
  bool no_answer = false;      // the modem dials on until a key is pressed
  bool no_dial_tone = false;   // the telephone line is dead
  bool silent = false;         // the modem answers nothing at all
  bool authorization = false;  // every password is refused
  bool bad_account = false;    // every account is refused
  bool no_kermit = false;      // GTKER finds no server free and answers "$"
  bool hold_logout = false;    // LOGOUT is never answered (the order is complete by then)
};

struct BureauOptions {
  std::filesystem::path orders = "orders";  // a directory per order below it
  uint32_t speed = 19200;
  std::string user = "ZUK";
  std::string password = "DEMO";
  std::set<std::string> accounts = {"1234567"};  // besides the card word CREDITC
  int first_order = 12345;
  Faults faults;
  // A host on the network hangs up at the logout, as a modem's carrier
  // ends; and a connection can be reset after this many bytes from the
  // caller (0: never), as a relay that fails mid-file resets it.
  bool hang_up_on_logout = false;
  // A host on the network: its Kermit server knows the link loses nothing,
  // and streams to a sender that offers it.
  bool reliable_link = false;
  uint64_t reset_after = 0;
  // Another Kermit receiver in place of the system's server: its program
  // and arguments, run with "-l DEVICE" added (empty: the system's).
  std::vector<std::string> kermit_program;
  bool trace = false;  // each printed event after its time in seconds since 1970
};

class Bureau {
 public:
  explicit Bureau(const BureauOptions& options);
  ~Bureau();
  Bureau(const Bureau&) = delete;
  Bureau& operator=(const Bureau&) = delete;

  // Serves calls on an open line (a terminal in raw mode or a socket) until
  // it goes dead, or the host hangs up or resets it; order numbers go on
  // across lines. True when the line is to be reset.
  bool Serve(int line);

 private:
  enum class HostState { kAsleep, kUser, kPassword, kShell, kAccount, kKermit };
  using Clock = std::chrono::steady_clock;

  void OnLineByte(char byte, Clock::time_point now);
  void CommandByte(char byte);
  void Command(const std::string& line);
  void Dial();
  void HostByte(char byte);
  void HostLine(const std::string& line);
  void ShellCommand(const std::string& command);
  void Escape();
  void EndCall(const char* why);

  void StartServer();
  void RelayFromServer();
  void ServerEnded();
  void StopServer();

  void Say(const std::string& text);
  void Event(const std::string& text);

  BureauOptions options_;
  int line_ = -1;
  bool hung_up_ = false;      // the host ended the connection at the logout
  uint64_t from_caller_ = 0;  // bytes of this line, for its reset

  // The modem.
  bool online_ = false;     // a call is connected
  bool data_mode_ = false;  // bytes go to the host, not to the modem
  bool dialling_ = false;   // a dial without an answer; any byte ends it
  std::string command_;
  Clock::time_point last_byte_;
  int pluses_ = 0;  // of a possible escape: one second of silence, "+++", another

  // The host.
  HostState host_ = HostState::kAsleep;
  std::string host_line_, user_;
  bool account_ok_ = false, order_pending_ = false;
  int next_order_;
  std::string order_ = "X9999";

  // The Kermit server of the current call.
  linemodel::FarProgram kermit_;
  int server_master_ = -1, server_slave_ = -1;
  std::filesystem::path server_directory_;
};

}  // namespace zukhost
