#!/usr/bin/env bash
# A new user's first start: an empty configuration directory gets a profile
# holding exactly the defaults, and a second start leaves it as it was.
set -euo pipefail
tozuk=$1
home=$(mktemp -d)
trap 'kill "${pid:-0}" 2>/dev/null || true; rm -rf "$home"' EXIT
export XDG_CONFIG_HOME="$home/config" HOME="$home" LC_ALL=C QT_QPA_PLATFORM=offscreen \
  XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" XDG_STATE_HOME="$home/.local/state"
mkdir -p "$home/slides dir"
printf '%%!PS\n' >"$home/slides dir/show.cps"
cd "$home"
profile="$home/config/tozuk/TOZUK.INI"

cat >"$home/expected" <<'INI'
[Zukora ToZUK-Windows]
R=1200/T/COM1:/STANDARD
S=USA/1/10/1200/COM1:/^MATZ^M%%%ATV1Q0S10=140^M/ATDT/%%%+++%%%%^M%ATH0^M/0
SD=None
Connect=CONNECT/CONNECT 1200/CONNECT 2400/CONNECT 4800/CONNECT 9600
NoCarrier=NO CARRIER/NO TONE/NO DIALTONE/NO ANSWER/BUSY/ERROR
Compression=1/\/tmp\/
Extension=1/CPS
IDChars=AAA
SEQChars=AA
INI

# The program stays in its message loop; it is stopped once it has started.
"$tozuk" "$home/slides dir/show.cps" >/dev/null 2>&1 &
pid=$!
for _ in $(seq 300); do
  cmp -s "$home/expected" "$profile" && break
  sleep 0.1
done
kill -KILL "$pid"  # as it stands: an ended window would save its place
wait "$pid" 2>/dev/null || true
cmp "$home/expected" "$profile"

cp "$profile" "$home/first"
"$tozuk" >/dev/null 2>&1 &
pid=$!
sleep 3
kill -KILL "$pid"  # as it stands: an ended window would save its place
wait "$pid" 2>/dev/null || true
cmp "$home/first" "$profile"

# The arguments are the program's own: a Qt option such as "-platform
# nosuch" is an unknown option, refused before any window or profile.
rm -f "$profile"
status=0
"$tozuk" -platform nosuch >/dev/null 2>&1 || status=$?
[ "$status" = 2 ] || { echo "tozuk -platform nosuch: exit status $status"; exit 1; }
[ ! -e "$profile" ] || { echo "tozuk -platform nosuch wrote a profile"; exit 1; }
echo "first start ok"
