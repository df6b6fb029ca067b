#!/usr/bin/env bash
# Whole orders over a network link through the bureau simulator: tcp:
# through a relay that holds DELAY ms each way and RATE bytes/s (a sender
# that writes faster backs up in its own socket), end to end and beyond the
# login, beside the Kermit program running the same dialogue (the modem's
# words, the login, the header, the files, the trailer, the logout) through
# the same relay and bureau; medians of 3, every file compared.
#   network_order_benchmark.sh [DELAY-MS [RATE]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
delay=${1:-50} rate=${2:-1000000}
# shellcheck source=scripts/order_workspace.sh
source "$root/scripts/order_workspace.sh"
relay=
stop_all() {
  for pid in $bureau $relay; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true; done
  bureau= relay=
}
trap 'stop_all; rm -rf "$work"' EXIT
now() { date +%s.%N; }
median() { sort -n | sed -n 2p; }
start_link() {  # start_link FIRST-ORDER: the bureau on tcp and the relay before it; $port
  stop_all
  rm -rf "$work/orders"
  "$bin/zukhost" --tcp 0 --orders "$work/orders" --first-order "$1" --trace >"$work/trace" 2>&1 &
  bureau=$!
  for _ in $(seq 50); do grep -aq 'tcp:' "$work/trace" && break; sleep 0.1; done
  local target
  target=$(grep -ao 'tcp:[^ ]*' "$work/trace" | head -n 1)
  "$bin/latency_relay" "${target##*:}" "$delay" "$rate" >"$work/relay.out" 2>&1 &
  relay=$!
  for _ in $(seq 50); do grep -q '^tcp:' "$work/relay.out" && break; sleep 0.1; done
  port=$(head -n 1 "$work/relay.out")
}
event() { awk -v what="$1" '$0 ~ what { print $1; exit }' "$work/trace"; }
# The run's times, "END-TO-END BEYOND-LOGIN", once every file arrived
# identical as slide K of the order; "failed: ..." otherwise.
timed_order() {  # timed_order WHO ORDER START END FILE...
  local who=$1 order=$2 start=$3 end=$4 k=1
  shift 4
  for file in "$@"; do
    cmp -s "$file" "$work/orders/$order/$order$(printf %03d $k).SLI" ||
      { echo "failed: $who: file $k differs"; return; }
    k=$((k + 1))
  done
  awk -v s="$start" -v a="$(event 'server: started')" -v e="$end" 'BEGIN { print e - s, e - a }'
}
# One run: "END-TO-END BEYOND-LOGIN" in seconds, or "failed".
ours() {  # ours FILE...
  start_link 12345
  "$root/scripts/modem_profile.sh" "$work/config/tozuk" "$port" 19200 DEMO ZUK
  local start end
  start=$(now)
  "$bin/tozuk" send --no-preflight --no-compress --via modem "$@" >"$work/out.txt" 2>&1 \
    </dev/null || { echo "failed: ours: $(tail -n 3 "$work/out.txt" | tr '\n' ' ')"; return; }
  end=$(now)
  timed_order ours 12345 "$start" "$end" "$@"
}
kermit_order() {  # kermit_order FILE...
  start_link 20001
  local order=20001 sends="" k=1
  for file in "$@"; do
    sends+="send $file ${order}$(printf %03d $k).SLI"$'\n'
    k=$((k + 1))
  done
  : >"$work/order.end"
  printf 'HD01 benchmark\r\n' >"$work/order.hdr"
  local address=${port#tcp:}
  cat >"$work/order.ksc" <<KSC
set host ${address%:*} ${address##*:} /raw-socket
set network type tcp
set input echo off
output ATZ\13
input 5 OK
output ATDT5550100\13
input 60 CONNECT
if fail exit 1
$(kermit_login)
set file type binary
set delay 0
send $work/order.hdr $order.HDR
$sends
send $work/order.end $order.END
if fail exit 1
$(kermit_logout)
exit 0
KSC
  local start end
  start=$(now)
  kermit -Y -q -B -C "take $work/order.ksc" >"$work/kermit.out" 2>&1 ||
    { echo "failed: Kermit: $(tail -n 3 "$work/kermit.out" | tr '\n' ' ')"; return; }
  end=$(now)
  timed_order Kermit "$order" "$start" "$end" "$@"
}
row() {  # row LABEL FILE...: medians of 3 of each, side by side
  local label=$1 ours_runs theirs_runs
  shift
  ours_runs=$(for _ in 1 2 3; do ours "$@"; done)
  theirs_runs=$(for _ in 1 2 3; do kermit_order "$@"; done)
  if grep -q failed <<<"$ours_runs$theirs_runs"; then
    echo "  $label: $(grep -h failed <<<"$ours_runs"$'\n'"$theirs_runs" | head -n 1)"
    return
  fi
  local oe ob te tb bytes
  oe=$(awk '{ print $1 }' <<<"$ours_runs" | median) ob=$(awk '{ print $2 }' <<<"$ours_runs" | median)
  te=$(awk '{ print $1 }' <<<"$theirs_runs" | median) tb=$(awk '{ print $2 }' <<<"$theirs_runs" | median)
  bytes=$(cat "$@" | wc -c)
  awk -v l="$label" -v oe="$oe" -v ob="$ob" -v te="$te" -v tb="$tb" -v b="$bytes" -v r="$rate" \
    -v d="$delay" 'BEGIN {
    printf "  %-12s ours %6.2f s (beyond the login %6.2f s)  Kermit %6.2f s (%6.2f s)  ours %.2fx  the link %.2f s\n",
      l, oe, ob, te, tb, oe / te, b / r + d / 1000 }'
  echo "$oe" >"$work/e2e.$label"
}
head -c 40000 /dev/urandom >"$work/slides/small.bin"
head -c 4000000 /dev/urandom >"$work/slides/big.bin"
many=()
for k in $(seq 50); do
  head -c 20000 /dev/urandom >"$work/slides/many$k.bin"
  many+=("$work/slides/many$k.bin")
done
echo "whole orders over tcp: through a relay of $delay ms each way at $rate bytes/s (medians of 3)"
rows=${ROWS:-40KB 4MB 50x20KB}
[[ " $rows " != *" 40KB "* ]] || row 40KB "$work/slides/small.bin"
[[ " $rows " != *" 4MB "* ]] || row 4MB "$work/slides/big.bin"
[[ " $rows " != *" 50x20KB "* ]] || row 50x20KB "${many[@]}"
if [ -s "$work/e2e.40KB" ] && [ -s "$work/e2e.4MB" ]; then
  awk -v a="$(cat "$work/e2e.40KB")" -v b="$(cat "$work/e2e.4MB")" -v r="$rate" 'BEGIN {
    printf "  the 4 MB order beyond the 40 KB one: %.2f s, the time of the bytes on the link %.2f s (%.2fx)\n",
      b - a, 3960000 / r, (b - a) / (3960000 / r) }'
fi
