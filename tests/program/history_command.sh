#!/usr/bin/env bash
# The order history from the command line: orders by diskette recorded with
# their files, looked up, sent again byte for byte, and a history that cannot
# be kept never changing an order's outcome.
set -euo pipefail
# shellcheck source=tests/program/checks.sh
source "$(dirname "$0")/checks.sh"
tozuk=$1
fresh_home slides disk disk2 disk3 local config/tozuk
history="$home/.local/share/tozuk/history.sqlite"
direct_profile
# The disks are removable media: an order must find them blank.
export TOZUK_DRIVE_TYPES="$home/disk=removable:$home/disk2=removable:$home/disk3=removable"
printf '%%!PS\n1 slide\n' >slides/one.cps
head -c 5000 /dev/urandom >slides/two.cps

check() {  # JQ-EXPRESSION WHAT: true of `tozuk history --json`
  expect 0 "history --json" "$tozuk" history --json
  if ! jq -e "$1" out.txt >/dev/null; then
    failed "$2: $1"
    sed 's/^/  : /' out.txt | head -40
  fi
}
integrity() {  # WHAT
  local result
  result=$(sqlite3 "$history" "PRAGMA integrity_check")
  [ "$result" = ok ] || failed "$1: integrity check: $result"
}

# A delivered order by diskette: its way, files, mixes and checksums.
expect 0 "an order by diskette" "$tozuk" send --no-preflight --no-compress --via diskette --to disk \
  --services "first line
second line" --priority rush --mix prints=2,slides=1 slides/one.cps --mix lasers=3 slides/two.cps
check 'length == 1 and .[0].way == "diskette" and .[0].outcome == "delivered"
       and .[0].destination == "'"$home"'/disk/" and .[0].order == null
       and .[0].compressed == false and (.[0].ended | test("^[0-9-]+T[0-9:]+[+-][0-9][0-9]:[0-9][0-9]$"))
       and (.[0].summary | contains("Files successfully copied"))' "the diskette order"
for k in 0 1; do
  name=$([ $k = 0 ] && echo one.cps || echo two.cps)
  sum=$(sha256sum "slides/$name" | cut -d' ' -f1)
  check ".[0].files[$k] | .name == \"$name\" and .path == \"$home/slides/$name\"
         and .sha256 == \"$sum\" and .arrived and .size == $(stat -c %s "slides/$name")" \
    "file $name"
done
check '.[0].files[0].mix == [1,0,2,0,0,0,0] and .[0].files[1].mix == [0,0,0,3,0,0,0]' "the mixes"
[ "$(stat -c %a "$history")" = 600 ] || failed "the history's mode is $(stat -c %a "$history")"
expect 0 "history show" "$tozuk" history show 1
contains out.txt "$home/slides/two.cps" "show lists the files"
contains out.txt "lasers=3" "show gives the mixes"
contains out.txt "second line" "show gives the instructions"
contains out.txt "Billing:      direct" "show gives the billing by tozuk config's word"
contains out.txt "Priority:     Rush" "show gives the priority in the dialog's words"
contains out.txt "Return via:   Hold for Pickup" "show gives the return in the dialog's words"
# Times in local time: as read in the text, ISO 8601 with the zone's offset
# in the JSON.
started=$(sqlite3 "$history" "SELECT started FROM orders WHERE id = 1")
TZ=XYZ+5 expect 0 "history show in a zone" "$tozuk" history show 1
contains out.txt "Started:      $(TZ=XYZ+5 date -d "$started" '+%Y-%m-%d %H:%M:%S')" \
  "show gives the local time"
TZ=XYZ+5 expect 0 "history --json in a zone" "$tozuk" history --json
[ "$(jq -r '.[0].started' out.txt)" = "$(TZ=XYZ+5 date -d "$started" '+%Y-%m-%dT%H:%M:%S-05:00')" ] ||
  failed "the JSON's start is $(jq -r '.[0].started' out.txt), not local with its offset ($started)"

# Sent again: the same order, byte for byte apart from the header's date.
expect 0 "send --again" "$tozuk" send --no-preflight --again 1 --to disk2
for file in TOZUK001.SLI TOZUK002.SLI; do same "disk/$file" "disk2/$file" "again: $file"; done
same <(grep -av '^HD01' disk/CUSTOMER.HDR) <(grep -av '^HD01' disk2/CUSTOMER.HDR) "again: the header"
check 'length == 2 and .[0].id == 2 and .[0].outcome == "delivered"' "the order sent again"

# A file changed since: refused, and nothing written; sent as it is with --changed-ok.
printf 'changed\n' >>slides/two.cps
expect 1 "send --again with a changed file" "$tozuk" send --no-preflight --again 1 --to disk3
contains err.txt "slides/two.cps changed since order 1" "the changed file named"
[ -z "$(ls disk3)" ] || failed "a refused order wrote $(ls disk3)"
expect 0 "send --again --changed-ok" "$tozuk" send --no-preflight --again 1 --changed-ok --to disk3
same slides/two.cps disk3/TOZUK002.SLI "the changed file as it is now"
expect 2 "an order not in the history" "$tozuk" send --no-preflight --again 99
expect 2 "--changed-ok alone" "$tozuk" send --no-preflight --changed-ok slides/one.cps

# A refused order: a local directory holding an earlier order.
printf 'earlier\n' >local/TOZUK001.SLI
expect 1 "a refused order" "$tozuk" send --no-preflight --no-compress --via diskette --to local slides/one.cps
check '.[0].way == "local" and .[0].outcome == "refused" and (.[0].files[0].arrived | not)' \
  "the refused order"
expect 0 "--failed" "$tozuk" history --failed --json
[ "$(jq length out.txt)" = 1 ] || failed "--failed lists $(jq length out.txt) orders"
expect 0 "--limit" "$tozuk" history --limit 2 --json
[ "$(jq -c 'map(.outcome)' out.txt)" = '["refused","delivered"]' ] ||
  failed "--limit 2 lists $(jq -c 'map(.outcome)' out.txt)"
integrity "after the orders"

# Retention: orders older than HistoryDays= go at the next start.
sqlite3 "$history" "UPDATE orders SET started = '2020-01-01T00:00:00Z' WHERE id = 1"
printf 'HistoryDays=30\n' >>"$profile"
rm -rf disk/*
expect 0 "an order after the retention" "$tozuk" send --no-preflight --no-compress --via diskette --to disk slides/one.cps
check 'map(.id) | index(1) == null' "order 1 dropped after 30 days"
check 'map(.id) | index(2) != null' "order 2 kept"

# A history that cannot be kept changes nothing of an order.
try_order() {  # WHAT: an order that must be delivered all the same
  rm -rf disk/*
  expect 0 "$1: the order" "$tozuk" send --no-preflight --no-compress --via diskette --to disk slides/one.cps
  same slides/one.cps disk/TOZUK001.SLI "$1: the file delivered"
}
mv "$history" "$home/kept.sqlite"
mkdir "$history"
try_order "a directory for a history"
contains err.txt "cannot be kept" "a directory for a history is told"
rmdir "$history"
head -c 8192 /dev/urandom >"$history"
try_order "a damaged history"
contains err.txt "was damaged; it was moved to $history.damaged-1" "the damage told"
check 'length == 1 and .[0].outcome == "delivered"' "a fresh history after the damage"
integrity "the fresh history"
if [ "$(id -u)" = 0 ]; then  # root writes a read-only file all the same: as nobody
  chown -R nobody: "$home" && chmod 0400 "$history"
  as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"; }
  rm -rf disk/* && expect 0 "a read-only history" as_nobody "$tozuk" send --no-preflight --no-compress \
    --via diskette --to disk slides/one.cps
  same slides/one.cps disk/TOZUK001.SLI "a read-only history: the file delivered"
  contains err.txt "read-only" "a read-only history is told"
  chown -R root: "$home" && chmod 0600 "$history"
fi

expect 2 "--purge without a terminal to ask" "$tozuk" history --purge
check 'length > 0' "a purge never asked forgets nothing"
if command -v script >/dev/null; then  # a terminal that answers no, then yes
  printf 'n\n' | script -qec "$tozuk history --purge" /dev/null >/dev/null 2>&1 || true
  check 'length > 0' "a purge answered no forgets nothing"
  printf 'y\n' | script -qec "$tozuk history --purge" /dev/null >/dev/null 2>&1 || true
  check 'length == 0' "a purge answered yes"
fi
expect 0 "--purge --yes" "$tozuk" history --purge --yes
check 'length == 0' "the purged history"
expect 2 "a usage error" "$tozuk" history --limit 0
finish "tozuk history"
