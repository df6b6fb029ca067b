#!/usr/bin/env bash
# Installs what is missing, builds ToZUK and starts it.
#   run.sh               the demo: tozuk with a profile of its own, sample slides
#                        and the bureau simulator as its modem and host
#   run.sh PATH [...]    tozuk with your own profile, listing PATH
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
bin="$root/build/run/shell"
[ $# -gt 0 ] && exec "$bin/tozuk" "$@"

# The demo never touches your own TOZUK.INI: everything lives in build/demo.
demo="$root/build/demo"
mkdir -p "$demo/config/tozuk" "$demo/slides" "$demo/orders"
if [ ! -e "$demo/config/tozuk/TOZUK.INI" ]; then
  "$root/scripts/modem_profile.sh" "$demo/config/tozuk" "$demo/modem" 19200 DEMO ZUK
  for name in "Annual Report" "Board Meeting" "Product Launch"; do
    {
      echo "%!PS-Adobe-3.0"
      echo "%%Title: $name"
      for page in 1 2 3; do
        echo "%%Page: $page $page"
        echo "/Helvetica findfont 48 scalefont setfont 72 600 moveto ($name $page) show"
        echo "showpage"
      done
    } >"$demo/slides/$name.cps"
  done
fi

"$bin/zukhost" --link "$demo/modem" --orders "$demo/orders" >"$demo/zukhost.log" 2>&1 &
bureau=$!
trap 'kill $bureau 2>/dev/null || true' EXIT
echo "Demo: give files a mix and press Send; the bureau stores the orders in $demo/orders/"
XDG_CONFIG_HOME="$demo/config" "$bin/tozuk" "$demo/slides"
