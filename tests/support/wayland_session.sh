#!/usr/bin/env bash
# Runs a command in a Wayland session of its own, without X: Weston's
# headless compositor on a socket of its runtime directory, and a session
# bus. The command sees TOZUK_VIRTUAL_SESSION=1, WAYLAND_DISPLAY and
# XDG_SESSION_TYPE=wayland, no DISPLAY and no platform chosen for Qt: it
# opens its windows as it would in a Wayland desktop. Its status is the
# script's.
set -euo pipefail
runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
weston --backend=headless-backend.so --socket=wayland-tozuk --idle-time=0 --no-config \
  >"$runtime/weston.log" 2>&1 &
compositor=$!
trap 'kill $compositor 2>/dev/null; wait $compositor 2>/dev/null; rm -rf "$runtime"' EXIT
for _ in $(seq 200); do
  [ -S "$runtime/wayland-tozuk" ] && break
  kill -0 $compositor 2>/dev/null || { cat "$runtime/weston.log" >&2; exit 1; }
  sleep 0.05
done
[ -S "$runtime/wayland-tozuk" ] || { echo "weston made no socket" >&2; exit 1; }
unset DISPLAY QT_QPA_PLATFORM
status=0
TOZUK_VIRTUAL_SESSION=1 WAYLAND_DISPLAY=wayland-tozuk XDG_SESSION_TYPE=wayland \
  dbus-run-session -- "$@" || status=$?
exit $status
