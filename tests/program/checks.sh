# The checks of the program tests, sourced: each failure is told and
# counted, and finish ends the test with the count.
failures=0

# fresh_home DIR...: a home of the test's own, removed at the end, with those
# directories in it and no display; the test works in it. Sets home and profile.
# Nothing is shared with programs outside the test: its runtime directory
# (where running copies meet), its port locks and its cache are its own, and
# no session bus of another program is reached; every XDG directory is the
# test's, whichever the session that runs it sets.
fresh_home() {
  home=$(mktemp -d)
  trap 'rm -rf "$home"' EXIT
  export XDG_CONFIG_HOME="$home/config" HOME="$home" LC_ALL=C TMPDIR="$home/tmp" \
    XDG_RUNTIME_DIR="$home/run" XDG_CACHE_HOME="$home/cache" TOZUK_LOCK_DIR="$home/locks" \
    XDG_DATA_HOME="$home/.local/share" XDG_STATE_HOME="$home/.local/state" \
    XDG_DATA_DIRS="$home/system/share:/usr/share" XDG_CONFIG_DIRS="$home/system/xdg:/etc/xdg"
  unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS
  mkdir -p "$home/tmp" "$home/cache" "$home/locks"
  mkdir -m 700 "$home/run"
  for directory in "$@"; do mkdir -p "$home/$directory"; done
  cd "$home"
  profile="$home/config/tozuk/TOZUK.INI"
}

# direct_profile: a profile that an order can go with: an address and a
# direct account.
direct_profile() {
  mkdir -p "$(dirname "$profile")"
  printf '%s\n' '[Zukora ToZUK-Windows]' \
    'ShipTo=Jane Doe//Zukora Graphics/1 Main St.//Syracuse/NY/13088/315 555 0100' \
    'BillInfo=ZUK/1234567' >"$profile"
}

# expect STATUS WHAT COMMAND...: runs it, keeps its output in out.txt and err.txt
expect() {
  local status=$1 what=$2
  shift 2
  local got=0
  "$@" >out.txt 2>err.txt </dev/null || got=$?
  if [ "$got" != "$status" ]; then
    echo "FAIL: $what: exit status $got, expected $status"
    sed 's/^/  stderr: /' err.txt
    failures=$((failures + 1))
  fi
}
contains() {  # FILE TEXT WHAT
  if ! grep -qF -- "$2" "$1"; then
    echo "FAIL: $3: $1 lacks \"$2\""
    sed 's/^/  : /' "$1"
    failures=$((failures + 1))
  fi
}
same() {  # A B WHAT
  if ! cmp -s "$1" "$2"; then
    echo "FAIL: $3: $1 and $2 differ"
    failures=$((failures + 1))
  fi
}

failed() {  # WHAT: a failure found by the test itself
  echo "FAIL: $*"
  failures=$((failures + 1))
}

finish() {  # WHAT
  if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
  fi
  echo "$1 ok"
}
