#!/usr/bin/env bash
# A new user's first start: an empty configuration directory gets a profile
# holding exactly the defaults, and a second start leaves it as it was.
set -euo pipefail
tozuk=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_CONFIG_HOME="$home/config" HOME="$home" LC_ALL=C
mkdir -p "$home/slides dir"
cd "$home"

export QT_QPA_PLATFORM=offscreen
# The program stays in its message loop; it is stopped once it has started.
start() { timeout -s TERM 4 "$tozuk" "$@" >/dev/null 2>&1 || true; }
start "$home/slides dir/show.cps"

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
cmp "$home/expected" "$home/config/tozuk/TOZUK.INI"
cp "$home/config/tozuk/TOZUK.INI" "$home/first"
start
cmp "$home/first" "$home/config/tozuk/TOZUK.INI"
echo "first start ok"
