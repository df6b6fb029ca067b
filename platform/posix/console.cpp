#include "platform/console.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <iostream>

#include "platform/utf8.h"

namespace platform {

bool StandardInputIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }
bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

std::optional<std::string> ReadStandardInputLine() {
  std::string line;
  // A last line without a line end is still returned; nullopt means that nothing was left to read.
  if (!std::getline(std::cin, line)) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::optional<std::string> AskTerminalHidden(std::string_view prompt) {
  // The terminal is opened by name, so the question reaches the user even when the standard
  // streams are redirected.
  int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return std::nullopt;
  termios original{};
  bool restore = ::tcgetattr(tty, &original) == 0;
  if (restore) {
    termios hidden = original;
    // Only the echo goes; line editing stays as the terminal had it.
    hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(tty, TCSAFLUSH, &hidden);
  }
  (void)!::write(tty, prompt.data(), prompt.size());
  std::string line;
  char c = 0;
  bool ended = false;
  while (::read(tty, &c, 1) == 1) {
    if (c == '\n' || c == '\r') {
      ended = true;
      break;
    }
    line += c;
  }
  if (restore) ::tcsetattr(tty, TCSAFLUSH, &original);
  (void)!::write(tty, "\n", 1);
  ::close(tty);
  // Enter alone gives an empty answer, while input that ends before any character gives nullopt.
  if (!ended && line.empty()) return std::nullopt;
  return line;
}

namespace {
// The terminal's own state: whether its last line is a status line.
bool status_line_open = false;
std::string status_line;  // as last shown, so that a repetition writes nothing

void Write(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

// The last characters of the text, never starting inside one.
std::string_view Utf8Suffix(std::string_view text, size_t characters) {
  size_t total = Utf8Length(text);
  if (characters >= total) return text;
  return text.substr(Utf8Prefix(text, total - characters).size());
}

// The terminal's width now; 0 when it does not say. Asked at each line, so
// that a resized window gets lines of its new width.
size_t TerminalColumns() {
  winsize size{};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}
}  // namespace

std::string FitToColumns(std::string_view text, size_t columns, std::string_view shrinkable) {
  std::string fitted(text);
  if (columns == 0 || Utf8Length(text) <= columns) return fitted;
  size_t at = shrinkable.empty() ? std::string_view::npos : text.find(shrinkable);
  if (at != std::string_view::npos) {
    constexpr size_t kShortestName = 9;  // four characters, the ellipsis, four
    size_t excess = Utf8Length(text) - columns;
    size_t name = Utf8Length(shrinkable);
    size_t keep = name > excess + kShortestName ? name - excess : kShortestName;
    if (keep < name) {
      size_t head = (keep - 1) / 2 + (keep - 1) % 2;
      std::string shortened = std::string(Utf8Prefix(shrinkable, head)) + "\u2026" +
                              std::string(Utf8Suffix(shrinkable, keep - 1 - head));
      fitted = std::string(text.substr(0, at)) + shortened +
               std::string(text.substr(at + shrinkable.size()));
    }
  }
  return std::string(Utf8Prefix(fitted, columns));
}

void ShowStatusLine(std::string_view text, std::string_view shrinkable) {
  if (!StandardErrorIsTerminal()) return;
  // One column spare: a line that reaches the last one wraps on some terminals.
  size_t columns = TerminalColumns();
  std::string fitted = FitToColumns(text, columns > 1 ? columns - 1 : 0, shrinkable);
  if (status_line_open && fitted == status_line) return;
  status_line = fitted;
  Write(stderr, "\r\033[K" + status_line);  // carriage return, erase the line
  status_line_open = true;
}

void EndStatusLine() {
  if (!status_line_open) return;
  status_line_open = false;
  Write(stderr, "\n");
}

void WriteStandardOutput(std::string_view text) {
  EndStatusLine();
  Write(stdout, text);
}

void WriteStandardError(std::string_view text) {
  EndStatusLine();
  Write(stderr, text);
}

namespace {

// A signal handler can only leave a note where the program finds it.
volatile std::sig_atomic_t pending_interrupt = 0;
volatile std::sig_atomic_t last_interrupt = 0;

extern "C" void NoteInterrupt(int signal) {
  pending_interrupt = signal;
  last_interrupt = signal;
}

}  // namespace

void NoteInterrupts() {
  struct sigaction action {};
  action.sa_handler = NoteInterrupt;
  ::sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

int TakeInterrupt() {
  int signal = pending_interrupt;
  pending_interrupt = 0;
  return signal;
}

int LastInterrupt() { return last_interrupt; }

void SleepMs(int ms) {
  timespec wait{ms / 1000, (ms % 1000) * 1000000L};
  ::nanosleep(&wait, nullptr);
}

}  // namespace platform
