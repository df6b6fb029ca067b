#include "line/host_login.h"

#include <algorithm>

#include "resources/string_table.h"

namespace line {
namespace {

constexpr int kNextByteWait = 5;
constexpr std::string_view kAuthorizationFailure = "authorization failure";
constexpr const char* kRefusedLogin = "the host refused the user name or password";

bool IsOrderNumber(std::string_view text) {
  return text.size() == 5 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
         });
}

// A counter that reaches 0 ends the login.
bool Counted(int& counter) { return --counter > 0; }

}  // namespace

void HostLogin::LogExpected(std::string_view primary, std::optional<std::string_view> alternate) {
  if (alternate)
    log_.AddDiagnosticLine(resources::kTextExpectingEither, primary, *alternate);
  else
    log_.AddDiagnosticLine(resources::kTextExpecting, primary);
}

// When a line ends with both texts the first wins. The received string is overwritten by every
// line read, so it holds the answer only when the result is 0 or 1.
int HostLogin::ReadUntil(int first_wait, std::string_view first,
                         std::optional<std::string_view> second, std::string* received) {
  std::string line;
  // Lines that are not the answer do not keep the step waiting past its wait.
  const uint32_t deadline = modem_.DeadlineAfter(first_wait);
  // 0 for the first answer, 1 for the second, -1 for neither.
  auto answer = [first, second](std::string_view text) {
    if (LineEndsWith(text, first)) return 0;
    return second && LineEndsWith(text, *second) ? 1 : -1;
  };
  // The host's prompts end without a line end: one is taken as soon as the
  // text ends with it and the line falls quiet.
  auto expected = [&answer](std::string_view text) { return answer(text) >= 0; };
  for (;;) {
    if (!modem_.ReadResponseLine(line, first_wait, kNextByteWait, deadline, expected)) return -1;
    if (received != nullptr) *received = line;
    if (int found = answer(line); found >= 0) return found;
    // Ends the step here after a late, unrelated line; another read would record a time-out as
    // well.
    if (modem_.Passed(deadline)) return -1;
  }
}

int HostLogin::ExpectPrompt(std::string_view primary, std::optional<std::string_view> alternate) {
  LogExpected(primary, alternate);
  // Four waits with a CR between them, so three CRs at most; a CR makes a host whose prompt was
  // lost print it again.
  for (int attempts = 4;;) {
    int found = ReadUntil(prompt_wait_, primary, alternate);
    if (found >= 0) return found + 1;
    if (--attempts == 0 || !modem_.SendScript("^M")) return 0;
  }
}

LoginResult HostLogin::LogIn(const LoginSettings& settings) {
  LoginResult result;
  result.server_started = Dialogue(settings, result);
  return result;
}

bool HostLogin::Dialogue(const LoginSettings& settings, LoginResult& result) {
  // Whatever the log was told before: these values never reach it in the clear.
  log_.SetCredentials(settings.user_name, settings.password);
  const int b = settings.base_delay, o = settings.offset_delay;
  prompt_wait_ = 4 * b + o;
  int wake = 4, user = 2, prompt = 2, account_prompt = 4, account_check = 4, order = 4, kermit = 3;
  auto show = [this](unsigned step) { status_.ShowStep(resources::kTextConnectingStep, step); };
  show(1);
  int step = 2;
  for (;;) {
    switch (step) {
      case 2:
        if (!modem_.SendScript("%^M%%%^M%")) return false;
        show(2);
        LogExpected("Username:", std::nullopt);
        if (ReadUntil(2 * b + o, "Username:", std::nullopt) < 0) {
          if (!Counted(wake)) return false;
          continue;
        }
        step = 3;
        continue;
      case 3: {
        if (!modem_.SendScript(settings.user_name)) return false;
        show(3);
        LogExpected("Password:", kAuthorizationFailure);
        int found = ReadUntil(5 * b + o, "Password:", kAuthorizationFailure);
        if (found < 0) {
          if (!Counted(user)) return false;
          continue;  // the user name again
        }
        if (found == 1) {
          result.refusal = kRefusedLogin;
          if (!Counted(wake)) return false;
          step = 2;
          continue;
        }
        if (!modem_.SendScript(settings.password)) return false;
        step = 4;
        continue;
      }
      case 4:
        show(4);
        LogExpected("$", kAuthorizationFailure);
        if (int found = ReadUntil(20 * b + 2 * o, "$", kAuthorizationFailure); found != 0) {
          if (found == 1) result.refusal = kRefusedLogin;
          if (!Counted(prompt)) return false;
          wake = 4;
          step = 2;
          continue;
        }
        step = 5;
        continue;
      case 5:
        result.logged_in = true;
        if (!modem_.SendScript("GTACC^M")) return false;
        show(5);
        LogExpected("ACCOUNT:", std::nullopt);
        if (ReadUntil(prompt_wait_, "ACCOUNT:", std::nullopt) < 0) {
          if (!Counted(account_prompt) || !modem_.SendScript("^M")) return false;
          step = 4;
          continue;
        }
        step = 6;
        continue;
      case 6:
        if (!modem_.SendScript(settings.direct_account ? settings.account_number + "^M"
                                                       : std::string("CREDITC^M")))
          return false;
        show(6);
        if (ExpectPrompt("$") == 0 || !modem_.SendScript("STAT^M")) return false;
        step = 7;
        continue;
      case 7:
        show(7);
        LogExpected("ACCTOK", "BADACC");
        if (int found = ReadUntil(prompt_wait_, "ACCTOK", "BADACC"); found != 0) {
          if (found == 1) result.refusal = "the host refused the account";
          if (!Counted(account_check) || !modem_.SendScript("^M")) return false;
          step = 5;
          continue;
        }
        step = 8;
        continue;
      case 8:
        show(8);
        if (ExpectPrompt("$") == 0 || !modem_.SendScript("GTORD^M")) return false;
        show(9);
        if (ExpectPrompt("$") == 0) return false;
        step = 10;
        continue;
      case 10: {
        if (!modem_.SendScript("STAT^M")) return false;
        show(10);
        LogExpected("ORD:X9999*", std::nullopt);
        std::string line;
        if (ReadUntil(prompt_wait_, "*", std::nullopt, &line) < 0) {
          if (!Counted(order) || !modem_.SendScript("^M")) return false;
          continue;  // STAT again
        }
        size_t star = line.rfind('*');
        // The order number names the files on the host and is shown: five
        // letters or digits, nothing a terminal or a path would act on.
        if (star < 6 || !IsOrderNumber(std::string_view(line).substr(star - 5, 5))) {
          result.refusal = "the host gave no order number that can be used";
          if (!Counted(order)) return false;
          step = 8;  // a new order number
          continue;
        }
        result.order_number = line.substr(star - 5, 5);
        show(11);
        if (ExpectPrompt("$") == 0) return false;
        step = 12;
        continue;
      }
      default: {  // 12
        if (!modem_.SendScript("GTKER^M")) return false;
        show(12);
        int found = ExpectPrompt(">", "$");
        if (found == 0) return false;
        if (found == 2) {
          if (!Counted(kermit)) return false;
          continue;
        }
        if (!modem_.SendScript("SET FILE TYPE BINARY^M") || ExpectPrompt(">") == 0 ||
            !modem_.SendScript("SERVER^M"))
          return false;
        return true;
      }
    }
  }
}

bool HostLogin::LogOut(const std::function<void()>& finish_server) {
  status_.ShowStep(resources::kTextDisconnecting);
  if (finish_server) finish_server();
  if (ExpectPrompt(">") == 0) return false;
  for (int tries = 0; tries < 3; ++tries) {
    if (!modem_.SendScript("EXIT^M")) return false;
    int found = ExpectPrompt("$", ">");
    if (found == 0) return false;
    if (found == 1) {
      modem_.LogOut();
      return true;
    }
  }
  return false;
}

}  // namespace line
