#!/usr/bin/env bash
# Runs a command in a desktop session of its own: an X display numbered by
# the server, a window manager on it and a session bus. The command sees
# TOZUK_VIRTUAL_SESSION=1 and Qt's xcb platform; its status is the script's.
set -euo pipefail
exec 5< <(exec Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null)
server=$!
read -r -u 5 display
export DISPLAY=":$display"
openbox >/dev/null 2>&1 &
window_manager=$!
trap 'kill $window_manager $server 2>/dev/null' EXIT
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window; do sleep 0.1; done
status=0
TOZUK_VIRTUAL_SESSION=1 QT_QPA_PLATFORM=xcb dbus-run-session -- "$@" || status=$?
exit $status
