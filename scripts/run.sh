#!/usr/bin/env bash
# Installs what is missing, builds ToZUK and starts it.
#   run.sh               the demo: tozuk with a profile of its own, sample slides
#                        and the bureau simulator as its modem and host
#   run.sh PATH [...]    tozuk with your own profile, listing PATH
# Without a desktop session the demo sends its order with `tozuk send` and
# prints the summary; a PATH, whose window no one could see, is refused
# with what to do instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
headless=
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  if [ $# -gt 0 ]; then
    cat >&2 <<'TEXT'
run.sh: no desktop session (neither DISPLAY nor WAYLAND_DISPLAY is set), so
the window could not be seen. Run it in a desktop session, or send without
windows: build/run/bin/tozuk send --help (./scripts/run.sh alone runs the demo).
TEXT
    exit 2
  fi
  headless=1
fi
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" run >/dev/null
bin="$root/build/run/bin"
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
# The demo's own desktop files too: your home stays as it is.
export XDG_CONFIG_HOME="$demo/config" XDG_DATA_HOME="$demo/data" XDG_CACHE_HOME="$demo/cache"
if [ -n "$headless" ]; then
  for _ in $(seq 100); do [ -e "$demo/modem" ] && break; sleep 0.1; done
  echo "No desktop session: the demo order goes by tozuk send (about a minute)."
  status=0
  "$bin/tozuk" send --via modem --verbose "$demo/slides/"*.cps </dev/null || status=$?
  echo "The bureau stored the order in $demo/orders/."
  echo "To send from the window instead, run ./scripts/run.sh in a desktop session."
  exit "$status"
fi
echo "Demo: give files a mix and press Send; the bureau stores the orders in $demo/orders/"
"$bin/tozuk" "$demo/slides"
