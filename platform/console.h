// The terminal and the standard streams of a program run from a shell.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

bool StandardInputIsTerminal();
bool StandardErrorIsTerminal();
// One line of standard input without its line end; nullopt at its end.
std::optional<std::string> ReadStandardInputLine();
// Asks on the controlling terminal with echo off; nullopt without one.
std::optional<std::string> AskTerminalHidden(std::string_view prompt);
void WriteStandardOutput(std::string_view text);
void WriteStandardError(std::string_view text);
// A line on a terminal's standard error that each call rewrites in place
// (nothing without a terminal); any other output first ends it. It fits the
// terminal's width as it is now: shrinkable (a part of text, a file's name)
// is shortened first, then the line's end cut.
void ShowStatusLine(std::string_view text, std::string_view shrinkable = {});
// text fitted to columns (counted as UTF-8 characters): shrinkable, where
// text holds it, loses its middle to an ellipsis first, down to a few
// characters; then the line is cut at its end. 0 columns: text as it is.
std::string FitToColumns(std::string_view text, size_t columns, std::string_view shrinkable);
void EndStatusLine();

// Ctrl+C, SIGTERM and SIGHUP are noted from now on instead of ending the
// program, so that a command cancels what it started and cleans it up.
void NoteInterrupts();
// The signal noted since the last call, taken; 0 for none.
int TakeInterrupt();
// The last signal noted since NoteInterrupts; 0 for none.
int LastInterrupt();
// Sleeps; a signal ends the sleep early.
void SleepMs(int ms);

}  // namespace platform
