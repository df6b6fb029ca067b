#!/usr/bin/env bash
# A whole modem order, as a customer makes it with tozuk send, against the
# bureau simulator and the system's Kermit server behind it: the host holds
# the header, the slide files byte for byte and the empty trailer.
set -euo pipefail
tozuk=$1
zukhost=$2
home=$(mktemp -d)
trap 'kill "${bureau:-0}" 2>/dev/null || true; rm -rf "$home"' EXIT
export XDG_CONFIG_HOME="$home/config" HOME="$home" LC_ALL=C TMPDIR="$home/tmp"
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$home/config/tozuk" "$home/slides" "$home/orders" "$home/tmp"
printf '%%!PS-Adobe-3.0\n/slide 1 def showpage\n' >"$home/slides/one.cps"
head -c 30000 /dev/urandom >"$home/slides/two.cps"
"$(dirname "$0")/../../scripts/modem_profile.sh" "$home/config/tozuk" "$home/modem" 1200 SECRET

start_bureau() {  # start_bureau LOG [zukhost options]
  local log=$1
  shift
  rm -f "$home/modem"
  "$zukhost" --link "$home/modem" --orders "$home/orders" "$@" >"$log" 2>&1 &
  bureau=$!
  for _ in $(seq 50); do [ -e "$home/modem" ] && break; sleep 0.1; done
}
start_bureau "$home/zukhost.out"

status=0
"$tozuk" send --no-compress --via modem "$home/slides/one.cps" "$home/slides/two.cps" \
  >"$home/out.txt" 2>"$home/err.txt" </dev/null || status=$?
cat "$home/out.txt"
[ "$status" = 0 ] || { echo "FAIL: exit status $status"; cat "$home/err.txt"; exit 1; }
order="$home/orders/12345"
cmp "$home/slides/one.cps" "$order/12345001.SLI"
cmp "$home/slides/two.cps" "$order/12345002.SLI"
head -c 4 "$order/12345.HDR" | grep -q HD01
[ -e "$order/12345.END" ] && [ ! -s "$order/12345.END" ] || { echo "FAIL: no empty trailer"; exit 1; }
grep -q "2 file(s) sent successfully as order number 12345" "$home/out.txt"
if grep -q SECRET "$home/out.txt" "$home/err.txt"; then echo "FAIL: the password was shown"; exit 1; fi
echo "modem order ok"

# Ctrl+C while the modem dials a number that never answers: the call is given
# up at once (not after the 120 s the modem is given), hung up, and nothing sent.
kill "$bureau"
wait "$bureau" 2>/dev/null || true
start_bureau "$home/noanswer.out" --fault noanswer
"$tozuk" send --no-compress --via modem "$home/slides/one.cps" \
  >"$home/out.txt" 2>"$home/err.txt" </dev/null &
sender=$!
for _ in $(seq 300); do grep -q "modem: ATDT" "$home/noanswer.out" && break; sleep 0.1; done
grep -q "modem: ATDT" "$home/noanswer.out" || { echo "FAIL: no dial"; exit 1; }
kill -INT "$sender"
cancelled_at=$SECONDS
status=0
wait "$sender" || status=$?
cat "$home/out.txt"
[ "$status" = 1 ] || { echo "FAIL: exit status $status after Ctrl+C"; exit 1; }
[ $((SECONDS - cancelled_at)) -lt 60 ] || { echo "FAIL: the cancel took too long"; exit 1; }
grep -q "Send was cancelled" "$home/out.txt"
grep -q "1 file(s) not sent" "$home/out.txt"
grep -q "modem: ATH0" "$home/noanswer.out" || { echo "FAIL: no hang-up"; cat "$home/noanswer.out"; exit 1; }
[ ! -e "$home/orders/12346" ] || { echo "FAIL: an order was made"; exit 1; }
echo "cancel while dialling ok"
