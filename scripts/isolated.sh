#!/usr/bin/env bash
# isolated.sh COMMAND...: runs the command with a home and every XDG base
# directory of its own (removed afterwards), so that whatever it starts
# (the tests) never reads or writes the user's settings, history or cache,
# whichever of HOME and the XDG variables the user's session sets.
set -euo pipefail
own=$(mktemp -d "${TMPDIR:-/tmp}/tozuk-isolated.XXXXXX")
trap 'rm -rf "$own"' EXIT
mkdir -p "$own/config" "$own/data" "$own/state" "$own/cache" "$own/tmp" "$own/system/share" \
  "$own/system/xdg"
mkdir -m 700 "$own/run"
# Tests that run a part as another user (nobody) reach their files as they
# would below /tmp.
chmod 755 "$own"
chmod 1777 "$own/tmp"
export HOME="$own" XDG_CONFIG_HOME="$own/config" XDG_DATA_HOME="$own/data" \
  XDG_STATE_HOME="$own/state" XDG_CACHE_HOME="$own/cache" XDG_RUNTIME_DIR="$own/run" \
  XDG_DATA_DIRS="$own/system/share:/usr/local/share:/usr/share" \
  XDG_CONFIG_DIRS="$own/system/xdg:/etc/xdg" TMPDIR="$own/tmp"
# No session of the user's is reached: its bus, its display, its desktop.
unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY XDG_SESSION_TYPE XDG_CURRENT_DESKTOP \
  QT_QPA_PLATFORM
"$@"
