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
  port=${demo//\//\\/}  # "/" escaped in a field of the special settings
  cat >"$demo/config/tozuk/TOZUK.INI" <<INI
[Zukora ToZUK-Windows]
ShipTo=Jane Doe//Zukora Graphics/1 Main St.//Syracuse/NY/13088/315 555 0100
BillInfo=ZUK/1234567
LOC000=Zukora Demo Center/5550100
SD=Zukora Demo Center
R=19200/T/COM1:/SPECIAL
S=USA/1/10/19200/$port\\/modem/ATZ^M/ATDT/%+++%^M%ATH0^M/0
INI
  printf '[Host]\nUserName=ZUK^M\nPassword=DEMO^M\n' >"$demo/config/tozuk/host.ini"
  chmod 600 "$demo/config/tozuk/host.ini"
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
