#!/usr/bin/env bash
# zip_benchmark.sh [megabytes]: archives the same PostScript files (line
# art and text, and a page image in hex) with our pkzip (through tozukzip),
# Info-ZIP's zip -9 and zip -6 and 7-Zip's strongest deflate, and prints each
# archive's size and the median time of 3 runs, with the time each saves at
# 19200 bit/s against zip -9.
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
      if (rand() < 0.002) {  # a page image: 64 rows of gradient pixels with noise
        print "64 64 8 [64 0 0 64 0 0] {currentfile 64 string readhexstring pop} image"
        for (row = 0; row < 64; row++) {
          hex = ""; for (col = 0; col < 64; col++) hex = hex sprintf("%02x", (row * 2 + col + int(rand() * 8)) % 256)
          print hex; n += 129
        }
      }
    }
  }' >"$work/pres/TOZUK00$k.CMP"
done
input=$(du -cb "$work/pres/"*.CMP | tail -1 | cut -f1)
median_seconds() {  # COMMAND...: the median of 3 timed runs
  for _ in 1 2 3; do
    local start=$(date +%s.%N)
    "$@"
    awk -v a="$(date +%s.%N)" -v b="$start" 'BEGIN { print a - b }'
  done | sort -n | sed -n 2p
}
ours() { rm -f "$work/pres/TOZUK.ZIP"; "$root/build/run/bin/tozukzip" "$work/pres/TOZUK.ZIP" </dev/null >/dev/null; }
zip9() { rm -f "$work/zip9.zip"; (cd "$work/pres" && zip -9 -q "$work/zip9.zip" TOZUK00?.CMP); }
zip6() { rm -f "$work/zip6.zip"; (cd "$work/pres" && zip -6 -q "$work/zip6.zip" TOZUK00?.CMP); }
sevenzip() { rm -f "$work/7z.zip"; (cd "$work/pres" && 7z a -tzip -mx=9 "$work/7z.zip" TOZUK00?.CMP >/dev/null); }
printf 'input: 3 PostScript files, %d bytes\n' "$input"
printf '%-28s %10s %9s\n' archiver bytes "seconds (median of 3)"
reference=
for entry in "pkzip (libdeflate 12):ours:$work/pres/TOZUK.ZIP" "zip -9 (Info-ZIP):zip9:$work/zip9.zip" \
  "zip -6 (Info-ZIP):zip6:$work/zip6.zip" "7z -tzip -mx=9:sevenzip:$work/7z.zip"; do
  IFS=: read -r label command archive <<<"$entry"
  seconds=$(median_seconds "$command")
  bytes=$(stat -c %s "$archive")
  [ "$command" = zip9 ] && reference=$bytes
  printf '%-28s %10d %9.2f\n' "$label" "$bytes" "$seconds"
  eval "size_$command=$bytes"
done
# Transmission time against zip -9's archive: 10 bits a byte at 19200 bit/s.
for command in ours zip6 sevenzip; do
  eval "bytes=\$size_$command"
  awk -v a="$bytes" -v b="$reference" -v name="$command" 'BEGIN { printf "%-28s saves %.1f s of transmission against zip -9\n", name, (b - a) * 10 / 19200 }'
done
