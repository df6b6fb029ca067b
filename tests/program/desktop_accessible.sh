#!/usr/bin/env bash
# The desktop program as a screen reader sees it: on the session's
# accessibility bus (AT-SPI), the main window and the dialogs its buttons
# open, read by tests/program/accessible_tree.py.
set -euo pipefail
[ -n "${TOZUK_VIRTUAL_SESSION:-}" ] ||
  exec "$(dirname "$0")/../support/virtual_session.sh" "$0" "$@"
# shellcheck source=tests/program/checks.sh
source "$(dirname "$0")/checks.sh"
tozuk=$1
display=$DISPLAY bus=$DBUS_SESSION_BUS_ADDRESS
fresh_home slides config/tozuk
export DISPLAY=$display DBUS_SESSION_BUS_ADDRESS=$bus  # the session's, which a fresh home forgets
printf '%%!PS\nshowpage\n' >slides/a.cps
direct_profile
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
launcher=$!
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$tozuk" "$home/slides" >/dev/null 2>&1 &
program=$!
status=0
/usr/bin/python3 "$(dirname "$0")/accessible_tree.py" || status=$?
[ "$status" = 0 ] || failed "the accessible tree differs (above)"
kill "$program" 2>/dev/null || true
wait "$program" 2>/dev/null || true
kill "$launcher" 2>/dev/null || true
finish "the desktop as a screen reader sees it"
