#!/usr/bin/env bash
# zip_benchmark.sh [megabytes]: archives the same PostScript files with our
# pkzip (through tozukzip) and with Info-ZIP's zip -9, and prints sizes and times.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
megabytes=${1:-8}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" run >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/pres"
for k in 1 2 3; do
  awk -v seed="$k" -v size=$((megabytes * 1024 * 1024 / 3)) 'BEGIN {
    srand(seed); print "%!PS-Adobe-3.0"; n = 15
    while (n < size) {
      line = sprintf("newpath %d %d moveto %d %d rlineto %.2f setgray stroke", rand()*612, rand()*792, rand()*300, rand()*300, rand())
      print line; n += length(line) + 1
      if (rand() < 0.02) { print "(Slide text) show showpage"; n += 27 }
    }
  }' >"$work/pres/TOZUK00$k.CMP"
done
input=$(du -cb "$work/pres/"*.CMP | tail -1 | cut -f1)
start=$(date +%s.%N)
"$root/build/run/bin/tozukzip" "$work/pres/TOZUK.ZIP" </dev/null >/dev/null
ours_time=$(awk -v a="$(date +%s.%N)" -v b="$start" 'BEGIN { print a - b }')
start=$(date +%s.%N)
(cd "$work/pres" && zip -9 -q "$work/reference.zip" TOZUK00?.CMP)
zip_time=$(awk -v a="$(date +%s.%N)" -v b="$start" 'BEGIN { print a - b }')
ours=$(stat -c %s "$work/pres/TOZUK.ZIP")
theirs=$(stat -c %s "$work/reference.zip")
printf 'input: 3 PostScript files, %d bytes\n' "$input"
printf 'pkzip (libzip, deflate 9): %9d bytes  %.2f s\n' "$ours" "$ours_time"
printf 'zip -9 (Info-ZIP):         %9d bytes  %.2f s\n' "$theirs" "$zip_time"
awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "size ratio ours/zip -9: %.4f\n", a / b }'
