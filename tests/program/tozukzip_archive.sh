#!/usr/bin/env bash
# tozukzip with the archiver beside it: a real ZIP archive that unzip
# accepts, holding the order files byte for byte, and no temporary file left;
# a failure leaves an empty archive.
set -euo pipefail
tozukzip=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/pres" "$work/space dir"
head -c 200000 /dev/urandom >"$work/pres/TOZUK001.CMP"
for i in $(seq 4000); do echo "newpath $i 10 moveto 0.5 setgray stroke"; done >"$work/pres/TOZUK002.CMP"
printf '%%!PS\n' >"$work/pres/TOZUK003.CMP"
printf 'not an order file\n' >"$work/pres/notes.txt"

"$tozukzip" "$work/pres/TOZUK.ZIP" "$work/space dir" </dev/null >"$work/console.txt"
unzip -tq "$work/pres/TOZUK.ZIP"
mkdir "$work/out"
unzip -q "$work/pres/TOZUK.ZIP" -d "$work/out"
for f in TOZUK001.CMP TOZUK002.CMP TOZUK003.CMP; do cmp "$work/pres/$f" "$work/out/$f"; done
[ "$(ls "$work/out" | wc -l)" -eq 3 ] || { echo "the archive holds other files"; exit 1; }
[ ! -e "$work/pres/TOZUK.\$\$\$" ] || { echo "the temporary archive was left"; exit 1; }
[ -z "$(ls -A "$work/space dir")" ] || { echo "the work file was left in the temporary space"; exit 1; }

rm "$work/pres/"TOZUK00?.CMP
"$tozukzip" "$work/pres/TOZUK.ZIP" </dev/null >"$work/console.txt"
[ -e "$work/pres/TOZUK.ZIP" ] && [ ! -s "$work/pres/TOZUK.ZIP" ] ||
  { echo "a failed run must leave an empty archive"; exit 1; }
grep -q "PKZIP has failed" "$work/console.txt"
echo "tozukzip ok"
