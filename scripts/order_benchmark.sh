#!/usr/bin/env bash
# A whole modem order through the bureau simulator at 19200 bits/s: a 1 MB
# PostScript file and two small ones. Prints the time from Send to the
# summary, split into dialling and login, transfer and tear-down, beside the
# same order made by the Kermit program alone (a script of its own that dials,
# logs in and sends the same header, files and trailer to the same server
# over the same line), once with its own settings and once with our engine's
# (one packet in flight, packets of 2048, the CRC check).
#   order_benchmark.sh [BIG-BYTES] [SPEED]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
big=${1:-1048576} speed=${2:-19200}
# shellcheck source=scripts/order_workspace.sh
source "$root/scripts/order_workspace.sh"
"$root/scripts/modem_profile.sh" "$work/config/tozuk" "$work/modem" "$speed" DEMO ZUK
postscript() {  # postscript FILE BYTES
  awk -v size="$2" 'BEGIN {
    srand(7); text = "%!PS-Adobe-3.0\n%%Title: benchmark slides\n"
    for (page = 1; length(text) < size; page++) {
      text = text "%%Page: " page " " page "\n"
      for (i = 0; i < 40; i++)
        text = text "newpath " int(rand() * 612) " " int(rand() * 792) " moveto " int(rand() * 300) " " int(rand() * 300) " rlineto 0.5 setgray stroke\n"
      text = text "(Slide " page ") show\nshowpage\n"
    }
    printf "%s", substr(text, 1, size) }' >"$1"
}
postscript "$work/slides/big.cps" "$big"
postscript "$work/slides/small1.cps" 6000
postscript "$work/slides/small2.cps" 9000

now() { date +%s.%N; }
event() { awk -v what="$1" '$0 ~ what { print $1; exit }' "$work/trace"; }
report() {  # report LABEL KEY START END
  local label=$1 key=$2 start=$3 end=$4 server ended
  server=$(event "server: started") ended=$(event "server: ended")
  [ -n "$server" ] && [ -n "$ended" ] || { echo "$label: the order did not reach the server"; return; }
  awk -v l="$label" -v s="$start" -v a="$server" -v b="$ended" -v e="$end" 'BEGIN {
    printf "%-34s %8.1f s  dialling and login %6.1f s  transfer %7.1f s  tear-down %5.1f s\n",
      l, e - s, a - s, b - a, e - b }'
  transfer[$key]=$(awk -v a="$server" -v b="$ended" 'BEGIN { print b - a }')
}
declare -A transfer
start_bureau() {
  [ -z "$bureau" ] || { kill "$bureau" 2>/dev/null; wait "$bureau" 2>/dev/null || true; }
  rm -f "$work/modem"
  "$bin/zukhost" --link "$work/modem" --orders "$work/orders" --speed "$speed" --trace "$@" \
    >"$work/trace" 2>&1 &
  bureau=$!
  for _ in $(seq 50); do [ -e "$work/modem" ] && break; sleep 0.1; done
}

echo "order by modem at $speed bits/s: $(stat -c %s "$work"/slides/{big,small1,small2}.cps | paste -sd+ | bc) bytes in 3 files"
start_bureau
start=$(now)
"$bin/tozuk" send --no-preflight --no-compress --via modem "$work"/slides/{big,small1,small2}.cps \
  >"$work/out.txt" 2>&1 </dev/null || { cat "$work/out.txt"; exit 1; }
end=$(now)
report "tozuk send" ours "$start" "$end"
# The order protocol's own pauses ("%" is a second of a modem script): the
# wake-up's 4 s and the initialisation's before the login, the logout's 3 s
# and the hang-up string's after it, 1 s before and 2 s after each of the six
# Kermit transactions in the transfer. Beside them, what the waits took.
special=$(sed -n 's/^S=//p' "$work/config/tozuk/TOZUK.INI" | sed 's/\\\//\x01/g')
pauses() { awk -F/ -v field="$1" '{ print gsub(/%/, "", $field) }' <<<"$special"; }
server=$(event "server: started") ended=$(event "server: ended")
awk -v s="$start" -v a="$server" -v b="$ended" -v e="$end" -v login=$((4 + 2 + $(pauses 6))) \
  -v teardown=$((3 + $(pauses 8))) 'BEGIN {
  printf "  fixed pauses: login %d s, transfer 18 s, tear-down %d s; the rest: login %.1f s, tear-down %.1f s\n",
    login, teardown, a - s - login, e - b - teardown }'

# The Kermit program alone, the same order: the header tozuk sent and an empty trailer.
cp "$work/orders/12345/12345.HDR" "$work/order.hdr"
: >"$work/order.end"
kermit_order() {  # kermit_order LABEL KEY FIRST-ORDER SETTINGS
  local order=$3
  start_bureau --first-order "$order"
  cat >"$work/order.ksc" <<KSC
set line $work/modem
set speed $speed
set carrier-watch off
set flow none
set input echo off
output \13
pause 2
output ATZ\13
input 5 OK
output ATDT5550100\13
input 60 CONNECT
if fail exit 1
pause 1
$(kermit_login)
pause 1
set file type binary
$4
send $work/order.hdr $order.HDR
send $work/slides/big.cps ${order}001.SLI
send $work/slides/small1.cps ${order}002.SLI
send $work/slides/small2.cps ${order}003.SLI
send $work/order.end $order.END
if fail exit 1
$(kermit_logout)
input 20 CARRIER
output +++
pause 2
output ATH0\13
input 5 OK
exit 0
KSC
  local begin
  begin=$(now)
  kermit -Y -q -B -C "take $work/order.ksc" >"$work/kermit.out" 2>&1 || {
    echo "$1: the Kermit program failed"
    return
  }
  report "$1" "$2" "$begin" "$(now)"
  cmp -s "$work/slides/big.cps" "$work/orders/$order/${order}001.SLI" ||
    echo "  (the big file did not arrive identical)"
}
kermit_order "Kermit alone, its own settings" own 20001 ""
kermit_order "Kermit alone, our engine's settings" same 30001 \
  $'set window 1\nset send packet-length 2048\nset block-check 3\nset repeat counts on\nset control prefix all'
# Our engine pauses 1 s before and 2 s after each Kermit transaction, as it
# must: the header, three files, the trailer and the finish are six.
awk -v ours="${transfer[ours]:-0}" -v own="${transfer[own]:-0}" -v same="${transfer[same]:-0}" '
  BEGIN {
    net = ours - 6 * 3
    if (own > 0) printf "transfer time tozuk / Kermit alone: %.3f against its own settings", ours / own
    if (same > 0) printf ", %.3f against our engine settings", ours / same
    print ""
    if (own > 0) printf "the same without the engine'"'"'s 18 s of pauses: %.3f and %.3f\n", net / own, (same > 0 ? net / same : 0)
  }'
