#!/usr/bin/env bash
# The test command's isolation (scripts/isolated.sh): with HOME and every XDG
# variable set, as desktops set them, what runs inside keeps its settings,
# history and cache apart, and the user's own files stay as they were.
set -euo pipefail
tozuk=$1 isolated=$2
user=$(mktemp -d)
trap 'rm -rf "$user"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export HOME="$user/home" XDG_CONFIG_HOME="$user/config" XDG_DATA_HOME="$user/data" \
  XDG_STATE_HOME="$user/state" XDG_CACHE_HOME="$user/cache" XDG_RUNTIME_DIR="$user/run" \
  XDG_DATA_DIRS="$user/share:/usr/share" XDG_CONFIG_DIRS="$user/xdg:/etc/xdg"
mkdir -p "$HOME/slides" "$HOME/out" "$XDG_CONFIG_HOME/tozuk" "$XDG_DATA_HOME" "$XDG_STATE_HOME" \
  "$XDG_CACHE_HOME" "$user/share" "$user/xdg"
mkdir -m 700 "$XDG_RUNTIME_DIR"
printf '%s\n' '[Zukora ToZUK-Windows]' \
  'ShipTo=Jane Doe//Zukora Graphics/1 Main St.//Syracuse/NY/13088/315 555 0100' \
  'BillInfo=ZUK/1234567' >"$XDG_CONFIG_HOME/tozuk/TOZUK.INI"
printf '%%!PS\n' >"$HOME/slides/a.cps"
# The user's own order: a history of theirs to keep.
(cd "$HOME" && "$tozuk" send --no-preflight --no-compress --via diskette --to out slides/a.cps) \
  >/dev/null || fail "the user's own order was not delivered"
snapshot() { (cd "$user" && find . -printf '%p %s %T@\n' | sort && find . -type f -exec sha256sum {} + | sort); }
before=$(snapshot)

# What the tests do that touches a home: settings, an order, the history.
"$isolated" bash -c 'set -e
  mkdir -p "$HOME/slides" "$HOME/out" && cd "$HOME" && printf "%%!PS\n" >slides/b.cps
  "$0" config set contact "Test User"
  "$0" send --no-preflight --no-compress --via diskette --to out slides/b.cps >/dev/null 2>&1 || true
  "$0" history >/dev/null' "$tozuk"
[ "$before" = "$(snapshot)" ] || fail "the user's files changed: $(diff <(echo "$before") <(snapshot) | head -5)"
# Nothing inside sees where the user's files are.
if "$isolated" env | grep -F "$user"; then fail "the lines above lead to the user's files"; fi
echo "isolation ok"
