#!/usr/bin/env bash
# tozukzip with the archiver beside it: a real ZIP archive that unzip
# accepts, holding the order files byte for byte, and no temporary file left;
# a failure leaves an empty archive. pkzip packs regular files only and
# writes through no link.
set -euo pipefail
tozukzip=$1
pkzip=$2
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
# Unpacked as ordinary files that only their owner writes, whatever the umask.
modes=$(unzip -Z "$work/pres/TOZUK.ZIP" | awk '/CMP$/ { print $1 }' | sort -u)
[ "$modes" = "-rw-r--r--" ] || { echo "the entries unpack as $modes"; exit 1; }
(umask 0 && unzip -q -o "$work/pres/TOZUK.ZIP" -d "$work/out")
[ "$(stat -c %a "$work/out/TOZUK001.CMP")" = 644 ] ||
  { echo "an entry unpacked as $(stat -c %a "$work/out/TOZUK001.CMP")"; exit 1; }
# PostScript text is deflated: the archive is smaller than its text alone.
[ "$(stat -c %s "$work/pres/TOZUK.ZIP")" -lt $((200000 + $(stat -c %s "$work/pres/TOZUK002.CMP") / 2)) ] ||
  { echo "the archive is not compressed"; exit 1; }
[ "$(ls "$work/out" | wc -l)" -eq 3 ] || { echo "the archive holds other files"; exit 1; }
[ ! -e "$work/pres/TOZUK.\$\$\$" ] || { echo "the temporary archive was left"; exit 1; }
[ -z "$(ls -A "$work/space dir")" ] || { echo "the work file was left in the temporary space"; exit 1; }

# On PostScript the archive is no larger than 7-Zip's strongest deflate
# makes it, and Info-ZIP tests it whole.
mkdir "$work/corpus"
for k in 1 2; do
  awk -v seed="$k" 'BEGIN { srand(seed); print "%!PS-Adobe-3.0"
    for (i = 0; i < 6000; i++) printf "newpath %d %d moveto %d %d rlineto %.2f setgray stroke\n", rand()*612, rand()*792, rand()*300, rand()*300, rand()
    print "(Slide text) show showpage" }' >"$work/corpus/TOZUK00$k.CMP"
done
"$pkzip" "" -aex "$work/corpus/ours.zip" "$work/corpus/TOZUK???.CMP"
unzip -tq "$work/corpus/ours.zip" >/dev/null
(cd "$work/corpus" && 7z a -tzip -mx=9 "$work/corpus/7z.zip" TOZUK001.CMP TOZUK002.CMP >/dev/null)
[ "$(stat -c %s "$work/corpus/ours.zip")" -le "$(stat -c %s "$work/corpus/7z.zip")" ] ||
  { echo "larger than 7z -mx=9: $(stat -c %s "$work/corpus/ours.zip") > $(stat -c %s "$work/corpus/7z.zip")"; exit 1; }

rm "$work/pres/"TOZUK00?.CMP
"$tozukzip" "$work/pres/TOZUK.ZIP" </dev/null >"$work/console.txt"
[ -e "$work/pres/TOZUK.ZIP" ] && [ ! -s "$work/pres/TOZUK.ZIP" ] ||
  { echo "a failed run must leave an empty archive"; exit 1; }
grep -q "PKZIP has failed" "$work/console.txt"

# A link or a folder among the inputs fails the archive; so does an archive
# name that is a link (to a file of the customer's, say), which stays as it was.
printf 'SECRET\n' >"$work/secret"
printf '%%!PS\n' >"$work/pres/TOZUK001.CMP"
ln -s "$work/secret" "$work/pres/TOZUK002.CMP"
if "$pkzip" "" -aex "$work/pres/out.zip" "$work/pres/TOZUK???.CMP" 2>"$work/err.txt"; then
  echo "pkzip packed a link"; exit 1
fi
grep -q "not a regular file" "$work/err.txt"
rm "$work/pres/TOZUK002.CMP" && mkdir "$work/pres/TOZUK002.CMP"
if "$pkzip" "" -aex "$work/pres/out.zip" "$work/pres/TOZUK???.CMP" 2>/dev/null; then
  echo "pkzip left out a folder's name"; exit 1
fi
rmdir "$work/pres/TOZUK002.CMP"
ln -s "$work/secret" "$work/pres/linked.zip"
for space in "" "-b$work/space dir"; do
  if "$pkzip" "$space" -aex "$work/pres/linked.zip" "$work/pres/TOZUK???.CMP" 2>/dev/null; then
    echo "pkzip wrote through a link ($space)"; exit 1
  fi
done
[ "$(cat "$work/secret")" = SECRET ] || { echo "the link's target was changed"; exit 1; }
"$pkzip" "-b$work/space dir" -aex "$work/pres/good.zip" "$work/pres/TOZUK???.CMP"
unzip -tq "$work/pres/good.zip" >/dev/null
[ -z "$(ls -A "$work/space dir")" ] || { echo "the work directory was left"; exit 1; }
[ -z "$(ls -A "$work/pres" | grep pkzip)" ] || { echo "the work directory was left"; exit 1; }

# Stopped while it packs (the Cancel of the compression stage), pkzip
# leaves no work file: not beside the archive, not in the temporary space.
mkdir "$work/big"
head -c 150000000 /dev/urandom >"$work/big/TOZUK001.CMP"
"$pkzip" "-b$work/space dir" -aex "$work/big/TOZUK.\$\$\$" "$work/big/TOZUK???.CMP" 2>/dev/null &
packer=$!
for _ in $(seq 600); do compgen -G "$work/big/.pkzip-*/*" >/dev/null && break; sleep 0.05; done
compgen -G "$work/big/.pkzip-*/*" >/dev/null || { echo "pkzip never wrote its work file"; exit 1; }
kill -TERM "$packer"
wait "$packer" 2>/dev/null || true
[ "$(ls -A "$work/big")" = TOZUK001.CMP ] || { echo "a stopped pkzip left $(ls -A "$work/big")"; exit 1; }
[ -z "$(ls -A "$work/space dir")" ] || { echo "a stopped pkzip left its work file"; exit 1; }
echo "tozukzip ok"
