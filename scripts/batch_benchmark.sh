#!/usr/bin/env bash
# Whole orders over a tcp: link to the bureau simulator through the latency
# relay: one file of 20 KB beside 50 (and 150) such files, with no delay and
# with 50 ms each way at 1 MB/s, as tozuk send makes them (medians of 3, from
# Send to the summary). The files of an order go in one Kermit batch there.
#   batch_benchmark.sh [MANY]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
many=${1:-50}
# shellcheck source=scripts/order_workspace.sh
source "$root/scripts/order_workspace.sh"
for k in $(seq "$many"); do head -c 20000 /dev/urandom >"$work/slides/slide$k.cps"; done

"$bin/zukhost" --tcp 0 --orders "$work/orders" >"$work/zukhost.out" 2>&1 &
bureau=$!
for _ in $(seq 50); do grep -q '^tcp:' "$work/zukhost.out" && break; sleep 0.1; done
target=$(head -n 1 "$work/zukhost.out")
target=${target##*:}

# One order through a fresh relay; its seconds from Send to the summary.
order() {  # order DELAY-MS RATE FILES...
  local delay=$1 rate=$2
  shift 2
  "$bin/latency_relay" "$target" "$delay" "$rate" >"$work/relay.out" &
  local relay=$!
  for _ in $(seq 50); do [ -s "$work/relay.out" ] && break; sleep 0.1; done
  "$root/scripts/modem_profile.sh" "$work/config/tozuk" "$(cat "$work/relay.out")" 19200 DEMO ZUK
  local start end
  start=$(date +%s.%N)
  "$bin/tozuk" send --no-preflight --no-compress --via modem "$@" >"$work/out.txt" 2>&1 </dev/null ||
    { cat "$work/out.txt"; exit 1; }
  end=$(date +%s.%N)
  wait "$relay" 2>/dev/null || true
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.2f\n", e - s }'
}
median() { sort -n | sed -n 2p; }

printf "%-32s %10s %10s %12s\n" "link" "1 file" "$many files" "difference"
for link in "0 0" "50 1000000"; do
  read -r delay rate <<<"$link"
  one=$(for _ in 1 2 3; do order "$delay" "$rate" "$work/slides/slide1.cps"; done | median)
  all=$(for _ in 1 2 3; do order "$delay" "$rate" "$work"/slides/slide*.cps; done | median)
  name="tcp, $delay ms each way$([ "$rate" = 0 ] || echo ", $((rate / 1000)) KB/s")"
  awk -v n="$name" -v a="$one" -v b="$all" 'BEGIN { printf "%-32s %9.1fs %9.1fs %11.1fs\n", n, a, b, b - a }'
done
