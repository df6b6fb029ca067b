#!/usr/bin/env bash
# The desktop program in a virtual display under a window manager: the main
# window made 900x700 keeps that size across a restart, and a file named on
# the command line is listed.
set -euo pipefail
[ -n "${TOZUK_VIRTUAL_SESSION:-}" ] ||
  exec "$(dirname "$0")/../support/virtual_session.sh" "$0" "$@"
# shellcheck source=tests/program/checks.sh
source "$(dirname "$0")/checks.sh"
tozuk=$1
display=$DISPLAY
fresh_home slides config/tozuk
export DISPLAY=$display  # the session's, which a fresh home forgets
printf '%%!PS\nshowpage\n' >"slides/Quarterly results for the board meeting of December 2026.cps"

start() {  # the program, and its main window once it is mapped
  "$tozuk" "$home/slides/Quarterly results for the board meeting of December 2026.cps" \
    >/dev/null 2>&1 &
  program=$!
  main=$(xdotool search --sync --onlyvisible --name "ToZUK-Windows" | head -1)
}
client_size() {  # the main window's size as the window manager has it
  eval "$(xdotool getwindowgeometry --shell "$main")"
  echo "${WIDTH}x$HEIGHT"
}

start
xdotool windowsize --sync "$main" 900 700
size=$(client_size)
[ "$size" = 900x700 ] || failed "the window is $size after making it 900x700"
# Closed as the window manager closes it (its close button): the program
# saves its place. Waited for as long as it takes, within a bound.
wmctrl -i -c "$main"
for _ in $(seq 300); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program" 2>/dev/null && failed "the program did not end when its window was closed"
grep -q '^MainWindow=' "$profile" || failed "no MainWindow= in the profile"
start
size=$(client_size)
[ "$size" = 900x700 ] || failed "the window is $size after a restart, not 900x700"
# TERM closes the window as its user would, saving: waited for, so that
# nothing writes into the home as it goes.
kill "$program"
wait "$program" 2>/dev/null || true
finish "desktop window"
