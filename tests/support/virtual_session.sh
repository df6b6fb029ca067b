#!/usr/bin/env bash
# Runs a command in a desktop session of its own: an X display numbered by
# the server, a window manager on it and a session bus. The command sees
# TOZUK_VIRTUAL_SESSION=1 and Qt's xcb platform; its status is the script's.
set -euo pipefail
# TOZUK_SCREEN_SIZE: the screen's size, WIDTHxHEIGHT (1280x1024 unless given).
exec 5< <(exec Xvfb -displayfd 1 -screen 0 "${TOZUK_SCREEN_SIZE:-1280x1024}x24" -nolisten tcp 2>/dev/null)
server=$!
read -r -u 5 display
export DISPLAY=":$display"
# The window manager runs its start-up command once it manages windows: a
# window mapped before that is taken over unfocused.
ready=$(mktemp -u)
openbox --startup "touch $ready" >/dev/null 2>&1 &
window_manager=$!
trap 'kill $window_manager $server 2>/dev/null; rm -f "$ready"' EXIT
until [ -e "$ready" ]; do sleep 0.05; done
status=0
TOZUK_VIRTUAL_SESSION=1 QT_QPA_PLATFORM=xcb dbus-run-session -- "$@" || status=$?
exit $status
