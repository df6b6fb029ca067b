#!/usr/bin/env bash
# Installs what is missing, builds ToZUK and starts it; arguments go to tozuk.
# Without a desktop session the window opens in a virtual display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  "$root/scripts/install-deps.sh" --virtual-display
  echo "No desktop session: tozuk runs in a virtual display (xvfb-run)." >&2
  exec xvfb-run -a "$0" "$@"
fi
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" run >/dev/null
exec "$root/build/run/shell/tozuk" "$@"
