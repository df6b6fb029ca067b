// The login dialogue with the service's host: wake it, log in, have the
// account checked, obtain an order number and start its Kermit server; and
// the way out again.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "line/modem_script.h"

namespace line {

struct LoginSettings {
  std::string user_name;  // script texts ending in ^M
  std::string password;
  uint16_t base_delay = 1;  // seconds
  uint16_t offset_delay = 0;
  bool direct_account = false;
  std::string account_number;
};

// What a login came to.
struct LoginResult {
  bool server_started = false;  // the host's Kermit server runs
  // The host took the login: the hang-up logs out first.
  bool logged_in = false;
  // The order number, when the host gave one.
  std::optional<std::string> order_number;
  // What the host said no to, in plain words (the login, the account, the
  // order line); empty when it refused nothing.
  std::string refusal;
  // The number the order's files are named by: the host's, or X9999 where
  // it gave none.
  std::string NumberForNames() const { return order_number.value_or("X9999"); }
};

class HostLogin {
 public:
  HostLogin(ModemScript& modem, SessionRecord& log, StatusReport& status)
      : modem_(modem), log_(log), status_(status) {}

  LoginResult LogIn(const LoginSettings& settings);
  // 1 when a line ended with primary, 2 with alternate, 0 when none came.
  int ExpectPrompt(std::string_view primary, std::optional<std::string_view> alternate = {});
  // finish_server runs the Kermit engine's finish command.
  bool LogOut(const std::function<void()>& finish_server);

 private:
  // The dialogue itself: true once the server runs; what it learns goes
  // into result.
  bool Dialogue(const LoginSettings& settings, LoginResult& result);
  // Reads lines until one ends with one of the texts (its index), skipping
  // the others; -1 when no line came.
  int ReadUntil(int first_wait, std::string_view first, std::optional<std::string_view> second,
                std::string* line = nullptr);
  void LogExpected(std::string_view primary, std::optional<std::string_view> alternate);

  ModemScript& modem_;
  SessionRecord& log_;
  StatusReport& status_;
  int prompt_wait_ = 5;  // 4B + O
};

}  // namespace line
