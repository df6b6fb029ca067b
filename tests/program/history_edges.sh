#!/usr/bin/env bash
# The order history at its edges: names that are not UTF-8 or hold control
# characters, files that became FIFOs or devices, an order sent again that
# never chose its directory, a history only readable, and many first users
# at once.
set -euo pipefail
# shellcheck source=tests/program/checks.sh
source "$(dirname "$0")/checks.sh"
tozuk=$1
fresh_home slides disk elsewhere config/tozuk
export XDG_DATA_HOME="$home/data"
history="$XDG_DATA_HOME/tozuk/history.sqlite"
direct_profile
send() { "$tozuk" send --no-preflight --no-compress --via diskette "$@"; }

# Reading a history that is not there makes nothing.
expect 0 "history before any order" "$tozuk" history
expect 0 "history --json before any order" "$tozuk" history --json
[ "$(jq length out.txt)" = 0 ] || failed "an empty history lists $(cat out.txt)"
[ ! -e "$XDG_DATA_HOME" ] || failed "reading made $(find "$XDG_DATA_HOME")"

# Names that are not UTF-8, and names with control characters.
latin1=$'R\xe9sum\xe9.cps'
forged=$'evil\e[31mred\nOrder:        forged\a.cps'
printf '%%!PS\nshowpage\n' >"slides/$latin1"
printf '%%!PS\nshowpage\n' >"slides/$forged"
expect 0 "an order of odd names" send --to disk "slides/$latin1" "slides/$forged"
for listing in "history --json" "history show 1 --json"; do
  # shellcheck disable=SC2086
  expect 0 "$listing" "$tozuk" $listing
  jq -e . out.txt >/dev/null || failed "$listing is not JSON: $(head -c 300 out.txt)"
done
expect 0 "history --json" "$tozuk" history --json
[ "$(jq -r '.[0].files[0].name' out.txt)" = "R�sum�.cps" ] ||
  failed "the name for reading: $(jq '.[0].files[0].name' out.txt)"
[ "$(jq -r '.[0].files[0].name_base64' out.txt | base64 -d)" = "$latin1" ] ||
  failed "the exact name is not kept: $(jq '.[0].files[0]' out.txt)"
[ "$(jq -r '.[0].files[0].path_base64' out.txt | base64 -d)" = "$home/slides/$latin1" ] ||
  failed "the exact path is not kept"
[ "$(jq -r '.[0].files[1].name' out.txt)" = "$forged" ] || failed "a UTF-8 name with controls changed"
jq -e '.[0].files[1] | has("name_base64") | not' out.txt >/dev/null ||
  failed "a UTF-8 name got a base64 twin"
expect 0 "history show" "$tozuk" history show 1
if grep -q $'[\e\a]' out.txt; then failed "history show prints control characters raw"; fi
if grep -q '^Order: *forged' out.txt; then failed "a name forged a line of history show"; fi
contains out.txt 'evil\033[31mred\nOrder:        forged\a.cps' "the controls escaped"
contains out.txt 'R\351sum\351.cps' "the bytes that are not UTF-8 escaped"

# A recorded file that is now a FIFO or a link to a device is refused at
# once, never opened for reading.
printf '%%!PS\nshowpage\n' >slides/plain.cps
expect 0 "a plain order" send --to disk --replace slides/plain.cps
plain=$(sqlite3 "$history" "SELECT max(id) FROM orders")
mv slides/plain.cps slides/plain.kept
for kind in fifo zero; do
  if [ $kind = fifo ]; then mkfifo slides/plain.cps; else ln -s /dev/zero slides/plain.cps; fi
  expect 1 "send --again with a $kind in its place" timeout 30 "$tozuk" send --no-preflight --again "$plain"
  contains err.txt "slides/plain.cps is not a regular file since order $plain" "the $kind named"
  expect 2 "send --again --changed-ok with a $kind left out" \
    timeout 30 "$tozuk" send --no-preflight --again "$plain" --changed-ok
  rm slides/plain.cps
done
mv slides/plain.kept slides/plain.cps

# An order that stopped before its directory was chosen, sent again from
# elsewhere, goes where an order without --again goes: never into the
# working directory.
expect 1 "an order into a directory that is not there" send --to "$home/none" slides/plain.cps
early=$(sqlite3 "$history" "SELECT max(id) FROM orders")
expect 0 "the early-stopped order" "$tozuk" history show "$early"
contains out.txt "Way:          local" "the early-stopped order's way"
cd elsewhere
expect 0 "the early-stopped order sent again" "$tozuk" send --no-preflight --again "$early" --replace
landed() { ls | grep -v -x -e out.txt -e err.txt || true; }
[ -z "$(landed)" ] || failed "the order landed in the working directory: $(landed)"
same ../slides/plain.cps ../disk/TOZUK001.SLI "sent again into the stored directory"
expect 2 "--to with no directory" "$tozuk" send --no-preflight --again "$early" --to ""
[ -z "$(landed)" ] || failed "--to \"\" wrote into the working directory: $(landed)"
cd ..

# A history only readable is listed all the same (as nobody when root,
# who could write it anyway).
if [ "$(id -u)" = 0 ]; then
  chown -R nobody: "$home"
  chmod 0400 "$history"
  chmod 0500 "$(dirname "$history")"
  expect 0 "a read-only history listed" setpriv --reuid=nobody --regid=nogroup --clear-groups -- \
    "$tozuk" history --json
  [ "$(jq length out.txt)" -ge 3 ] || failed "the read-only history lists $(jq length out.txt) orders"
  chmod 0700 "$(dirname "$history")"
  chmod 0600 "$history"
  chown -R root: "$home"
fi

# Twenty first orders at once on a new history, and the history read beside
# them: every order recorded, every read answered.
rm -rf "$XDG_DATA_HOME"
pids=()
for k in $(seq 20); do
  mkdir -p "many/$k"
  send --to "many/$k" slides/plain.cps >"many/$k.out" 2>&1 &
  pids+=($!)
done
readers_failed=0
for _ in $(seq 10); do "$tozuk" history >/dev/null 2>>readers.err || readers_failed=$((readers_failed + 1)); done
for k in $(seq 20); do
  wait "${pids[$((k - 1))]}" || failed "order $k of the twenty: $(cat "many/$k.out")"
  if grep -q "history" "many/$k.out"; then failed "order $k: $(cat "many/$k.out")"; fi
done
[ "$readers_failed" = 0 ] || failed "$readers_failed reads beside them failed: $(cat readers.err)"
expect 0 "the twenty orders listed" "$tozuk" history --json
[ "$(jq 'map(select(.outcome == "delivered")) | length' out.txt)" = 20 ] ||
  failed "of twenty orders, $(jq length out.txt) are recorded: $(jq -c 'map(.outcome)' out.txt)"

finish "tozuk history at its edges"
