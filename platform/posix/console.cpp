/*
 * Reads lines, hidden answers and single keys from the terminal, and keeps a status line on
 * standard error that is redrawn in place. The standard output and error writers first close an
 * open status line through EndStatusLine, so that their text starts on a fresh line.
 */
#include "platform/console.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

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

void WaitForKey() {
  if (!StandardInputIsTerminal()) return;
  termios original{};
  if (::tcgetattr(STDIN_FILENO, &original) != 0) return;
  termios raw = original;
  // Without ICANON a read returns at the first key instead of waiting for Enter.
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);  // TCSAFLUSH drops what was typed ahead
  char key = 0;
  (void)!::read(STDIN_FILENO, &key, 1);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &original);
}

namespace {
// The terminal's own state: whether its last line is a status line.
bool status_line_open = false;
std::string status_line;  // as last shown, so that a repetition writes nothing

void Write(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  // A status line has no line end that could push it out of a buffer, so each write is flushed.
  std::fflush(stream);
}
}  // namespace

void ShowStatusLine(std::string_view text) {
  if (!StandardErrorIsTerminal() || (status_line_open && text == status_line)) return;
  status_line = text;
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

}  // namespace platform
