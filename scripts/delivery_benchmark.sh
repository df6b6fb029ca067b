#!/usr/bin/env bash
# delivery_benchmark.sh [files] [megabytes]: delivery into a local directory
# by `tozuk send --via diskette` (without its preflight) beside `cp` + `sync` of the same files, as
# the median of 3 runs each: many small presentations (as orders of at most
# 150 files, one directory each) and one large file. An order counts as
# delivered only once it is on the disk, so the peer of each order is `cp`
# and a `sync`; the figure for one `sync` after all of them is printed too.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
files=${1:-1000} megabytes=${2:-1024}
"$root/scripts/install-deps.sh" >/dev/null
"$root/scripts/build.sh" run >/dev/null
tozuk="$root/build/run/bin/tozuk"
work=$(mktemp -d "${TMPDIR:-/var/tmp}/tozuk-delivery-XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" HOME="$work" LC_ALL=C
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$work/config/tozuk" "$work/small" "$work/large"
printf '[Zukora ToZUK-Windows]\nShipTo=Jane Doe//Zukora Graphics/1 Main St.//Syracuse/NY/13088/315 555 0100\nBillInfo=ZUK/1234567\n' \
  >"$work/config/tozuk/TOZUK.INI"
for ((k = 0; k < files; k++)); do head -c 20000 /dev/urandom >"$work/small/p$k.cps"; done
head -c $((megabytes * 1024 * 1024)) /dev/urandom >"$work/large/big.cps"
sync

seconds() { local start=$(date +%s.%N); "$@"; awk -v a="$(date +%s.%N)" -v b="$start" 'BEGIN { print a - b }'; }
median() { sort -n | sed -n 2p; }
# each_order COMMAND...: the small files as orders of at most 150, each into
# a directory of its own, by COMMAND DIRECTORY FILE...
each_order() {
  local list=("$work"/small/*.cps) k=0 out
  while ((k < ${#list[@]})); do
    out="$work/out/$k" && mkdir -p "$out"
    "$@" "$out" "${list[@]:k:150}"
    k=$((k + 150))
  done
}
send_order() { "$tozuk" send --no-preflight --quiet --no-compress --via diskette --to "$@" </dev/null; }
copy_order() { local out=$1 && shift && cp "$@" "$out/"; }
copy_order_synced() { copy_order "$@" && sync; }
ours_small() { each_order send_order; }
cp_small() { each_order copy_order_synced; }
cp_small_one_sync() { each_order copy_order && sync; }
ours_large() { mkdir -p "$work/out" && send_order "$work/out" "$work/large/big.cps"; }
cp_large() { mkdir -p "$work/out" && cp "$work/large/big.cps" "$work/out/" && sync; }
run3() { for _ in 1 2 3; do rm -rf "$work/out"; sync; seconds "$1"; done | median; }

printf '%-40s %10s %10s %8s\n' "delivery into a local directory" "tozuk" "cp + sync" "ratio"
for what in small large; do
  ours=$(run3 "ours_$what") theirs=$(run3 "cp_$what")
  label=$([ "$what" = small ] && echo "$files files of 20 KB" || echo "one file of $megabytes MB")
  printf '%-40s %9.2fs %9.2fs %8.2f\n' "$label" "$ours" "$theirs" "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { print a / b }')"
  if [ "$what" = small ]; then
    theirs=$(run3 cp_small_one_sync)
    printf '%-40s %10s %9.2fs %8.2f\n' "  the same, cp with one sync at the end" "" "$theirs" "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { print a / b }')"
  fi
done
