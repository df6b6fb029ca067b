#!/usr/bin/env bash
# `tozuk send` run as a script runs it, without a display: its exit
# statuses, its messages on standard error and standard output, the files
# delivered and the settings it writes.
set -euo pipefail
# shellcheck source=tests/program/checks.sh
source "$(dirname "$0")/checks.sh"
tozuk=$1
fresh_home config/tozuk slides other out net

write_profile() {  # billing method
  cat >"$profile" <<INI
[Zukora ToZUK-Windows]
ShipTo=Jane Doe//Zukora Graphics/1 Main St.//Syracuse/NY/13088/315 555 0100
BillInfo=$1
INI
}

printf 'one slide\n' >slides/a.cps
head -c 100000 /dev/urandom >slides/b.cps
printf 'elsewhere\n' >other/c.cps
write_profile "ZUK/1234567"

expect 0 "help" "$tozuk" send --help
contains out.txt "usage: tozuk send" "help"
expect 0 "desktop help without a display" "$tozuk" --help
expect 0 "version without a display" "$tozuk" --version
contains out.txt "tozuk 1.10" "version"
# A mistyped command or option opens no window on the current directory.
expect 2 "a mistyped command" "$tozuk" sned
contains err.txt "tozuk: 'sned' is not a tozuk command; see tozuk --help" "a mistyped command"
expect 2 "an unknown option" "$tozuk" -V

# Usage errors.
expect 2 "no delivery directory" "$tozuk" send --no-preflight --no-compress --via diskette slides/a.cps
contains err.txt "no delivery directory" "no delivery directory"
expect 2 "unknown option" "$tozuk" send --no-preflight --no-compress --via diskette --to out --fast slides/a.cps
contains err.txt "unknown option --fast" "unknown option"
expect 2 "a file named as an option" "$tozuk" send --via diskette --to out -foo.pdf
contains err.txt "unknown option -foo.pdf (a file of that name is given as ./-foo.pdf or after --)" \
  "a file named as an option"
expect 2 "missing file" "$tozuk" send --no-preflight --no-compress --via diskette --to out slides/none.cps
expect 2 "two directories" "$tozuk" send --no-preflight --no-compress --via diskette --to out slides/a.cps other/c.cps
expect 2 "bad mix" "$tozuk" send --no-preflight --no-compress --via diskette --to out --mix slides=1000 slides/a.cps
expect 2 "no file" "$tozuk" send --no-preflight --no-compress --via diskette --to out
expect 2 "a file twice" "$tozuk" send --no-preflight --no-compress --via diskette --to out slides/a.cps slides/a.cps
expect 2 "a count with a letter" "$tozuk" send --no-preflight --no-compress --via diskette --to out --mix slides=2x slides/a.cps
expect 2 "a count missing" "$tozuk" send --no-preflight --no-compress --via diskette --to out --mix slides= slides/a.cps
# The dialogs count a line break as CR LF: 38 characters, a break and one
# more are 40 as typed but 41 as the dialog counts them.
expect 2 "a purchase order over its limit" "$tozuk" send --no-preflight --no-compress --via diskette --to out \
  --po "$(printf '%038d\nx' 0)" slides/a.cps
contains err.txt "--po holds at most 40 characters" "a purchase order over its limit"
expect 2 "services over their limit" "$tozuk" send --no-preflight --no-compress --via diskette --to out \
  --services "$(printf '%0347d\nx' 0)" slides/a.cps
# The options' texts follow tozuk config set's rules: no control character
# (the services' line breaks aside), refused with the option named.
for option in --po --rush-code --courier --courier-account --services; do
  expect 2 "$option with a control character" "$tozuk" send --no-preflight --no-compress \
    --via diskette --to out "$option" $'PO\x1b[2J\x07' slides/a.cps
  contains err.txt "$option cannot hold" "$option with a control character"
done
[ -z "$(ls out)" ] || { echo "FAIL: a refused command delivered files"; failures=$((failures + 1)); }

# A directory that takes no file, and one that is not there: each told as
# what it is, and the order recorded as failed (no one cancelled it).
expect 1 "a directory that cannot be written to" "$tozuk" send --no-preflight --no-compress \
  --via diskette --to /proc/self slides/a.cps
contains err.txt "cannot be written to" "a directory that cannot be written to"
expect 1 "a directory that is not there" "$tozuk" send --no-preflight --no-compress \
  --via diskette --to "$home/nowhere" slides/a.cps
contains err.txt "does not exist" "a directory that is not there"
"$tozuk" history --json --limit 2 >history.json
[ "$(jq -r 'map(.outcome) | join(" ")' history.json)" = "failed failed" ] ||
  failed "the refused directories' orders are recorded as $(jq -c 'map(.outcome)' history.json)"

# More files than an order can number are refused before anything is written.
mkdir -p many
for i in $(seq 1 151); do : >"many/f$i.cps"; done
expect 1 "151 files" "$tozuk" send --no-preflight --no-compress --via diskette --to out many/*.cps
contains err.txt "an order holds at most 150 files" "151 files"
[ -z "$(ls out)" ] || { echo "FAIL: 151 files delivered $(ls out)"; failures=$((failures + 1)); }
rm -r many

# A direct account without its number is named; the refusal that sends a
# window's user to a dialog names the command here.
write_profile "ZUK/"
expect 1 "no account number" "$tozuk" send --no-preflight --no-compress --via diskette --to out slides/a.cps
contains err.txt "A Zukora account number is required" "no account number"
write_profile "ZUK/1234567"
expect 1 "no destination" "$tozuk" send --no-preflight --no-compress --via modem slides/a.cps
contains err.txt "tozuk config destinations add NAME PHONE adds one" "no destination"

# Refused, or not delivered.
# By modem: without the installation's password no call is made; with it, a
# port that is no modem ends in the transmission summary on standard output.
write_profile "ZUK/1234567"
printf 'LOC000=Zukora Demo Center/5550100\nSD=Zukora Demo Center\nR=1200/T/COM1:/SPECIAL\n' >>"$profile"
printf 'S=USA/1/10/1200/\\/nonexistent\\/tty/ATZ^M/ATDT/ATH0^M/0\n' >>"$profile"
expect 1 "modem without a password" "$tozuk" send --no-preflight --no-compress slides/a.cps
contains err.txt "No host password is set up" "modem without a password"
mkdir -p "$home/config/tozuk"
printf '[Host]\nPassword=SECRET^M\n' >"$home/config/tozuk/host.ini"
chmod 600 "$home/config/tozuk/host.ini"
expect 1 "modem on no port" "$tozuk" send --no-preflight --no-compress slides/a.cps
contains out.txt "The communications port cannot be opened" "modem on no port"
contains out.txt "/nonexistent/tty: no such device" "modem on no port"
contains out.txt "1 file not sent" "modem on no port"
contains err.txt "The communications port cannot be opened" "modem on no port, standard error"
contains err.txt "no such device" "modem on no port, standard error"
# The port and the destination of one order, given on the command line.
expect 1 "another port" "$tozuk" send --no-preflight --no-compress --port /nonexistent/other slides/a.cps
contains out.txt "/nonexistent/other: no such device" "another port"
expect 2 "a port that is none" "$tozuk" send --no-preflight --no-compress --port LPT1: slides/a.cps
expect 2 "an unknown destination" "$tozuk" send --no-preflight --no-compress --destination Nowhere slides/a.cps
contains err.txt "no destination named Nowhere" "an unknown destination"
expect 1 "a destination of the directory" "$tozuk" send --no-preflight --no-compress \
  --destination "Zukora Demo Center" slides/a.cps
rm "$home/config/tozuk/host.ini"
write_profile "ZUK/1234567"
expect 1 "missing directory" "$tozuk" send --no-preflight --no-compress --via diskette --to nowhere slides/a.cps
contains err.txt "The specified directory" "missing directory"

# A complete delivery, as the window would make it.
expect 0 "diskette delivery" "$tozuk" send --no-preflight --no-compress --via diskette --to out slides/a.cps \
  --mix slides=2,prints=1 slides/b.cps
same slides/a.cps out/TOZUK001.SLI "first slide file"
same slides/b.cps out/TOZUK002.SLI "second slide file"
contains out/CUSTOMER.HDR "Zukora Graphics" "header"
contains out.txt "Files successfully copied to $home/out/" "closing message"
contains "$profile" "DiskPath=$home/out/" "stored directory"
[ -z "$(ls tmp)" ] || { echo "FAIL: the header was left in TMPDIR"; failures=$((failures + 1)); }

# A second order into the same directory never mixes with the first: refused,
# or with --replace the earlier order's files go first.
expect 1 "earlier order" "$tozuk" send --no-preflight --no-compress --via diskette --to out slides/a.cps
contains err.txt "holds the files of an earlier order" "earlier order"
same slides/b.cps out/TOZUK002.SLI "the earlier order kept"
expect 0 "earlier order replaced" "$tozuk" send --no-preflight --no-compress --via diskette --to out --replace \
  --verbose slides/b.cps
contains err.txt "$home/slides/b.cps copied as $home/out/TOZUK001.SLI" "--verbose tells each file copied"
[ "$(ls out | tr '\n' ' ')" = "CUSTOMER.HDR TOZUK001.SLI " ] ||
  { echo "FAIL: replaced order: $(ls out)"; failures=$((failures + 1)); }
same slides/b.cps out/TOZUK001.SLI "the replacing order"

# The order instructions reach the header: HD06 holds the priority and,
# three bytes on, the return letter.
for case in "courier standard C ST" "mail rush M RU" "pickup standard P ST"; do
  read -r way priority letter code <<<"$case"
  rm -rf instructed && mkdir instructed
  expect 0 "--return $way --priority $priority" "$tozuk" send --no-preflight --no-compress --via diskette \
    --to instructed --return "$way" --priority "$priority" --courier FedEx \
    --courier-account 12345 slides/a.cps
  at=$(grep -abo 'HD06' instructed/CUSTOMER.HDR | head -n 1 | cut -d: -f1)
  got=$(dd if=instructed/CUSTOMER.HDR bs=1 skip=$((at + 9)) count=4 2>/dev/null | tr '\0' '_')
  [ "$got" = "${code}_$letter" ] ||
    { echo "FAIL: --return $way --priority $priority: HD06 holds $got"; failures=$((failures + 1)); }
done

# --quiet: nothing but what failed.
rm -rf quiet && mkdir quiet
expect 0 "a quiet order" "$tozuk" send --no-preflight --no-compress --via diskette --to quiet --quiet slides/a.cps
[ ! -s out.txt ] && [ ! -s err.txt ] || { echo "FAIL: --quiet printed $(cat out.txt err.txt)"; failures=$((failures + 1)); }
expect 2 "--quiet and --verbose" "$tozuk" send --no-preflight --via diskette --quiet --verbose slides/a.cps

# The stored directory answers the dialog; a network directory advances the sequence.
TOZUK_DRIVE_TYPES="$home/net=remote" expect 0 "network delivery" \
  "$tozuk" send --no-preflight --no-compress --via diskette --to net slides/a.cps
[ "$(ls net | tr '\n' ' ')" = "AAAAA.HDR AAAAA.PCI AAAAA001.SLI " ] ||
  { echo "FAIL: network names: $(ls net)"; failures=$((failures + 1)); }
contains "$profile" "SEQChars=AB" "sequence written"

# A file's name that holds a control character reaches the terminal
# escaped, as tozuk history shows it, and the header's record as "?"; the
# history keeps the name as it is.
mkdir odd oddout
printf '%%!PS\nshowpage\n' >"odd/esc"$'\033'"[31mred.cps"
printf '%%!PS\nshowpage\n' >"odd/line"$'\n'"break.cps"
expect 0 "names with control characters" "$tozuk" send --verbose --no-compress --via diskette \
  --to oddout odd/*
if grep -q $'\033' out.txt err.txt; then failed "an ESC of a file's name reached the terminal"; fi
contains err.txt 'esc\033[31mred.cps' "the escaped name"
contains err.txt 'line\nbreak.cps' "the escaped name"
if LC_ALL=C grep -aq $'\033' oddout/CUSTOMER.HDR; then failed "the header holds an ESC"; fi
contains oddout/CUSTOMER.HDR "esc?[31mred" "the header's record of the name"
"$tozuk" history show "$("$tozuk" history --json --limit 1 | jq -r '.[0].id')" --json >odd.json
jq -e '[.files[].name] | index("esc\u001b[31mred.cps") != null' odd.json >/dev/null ||
  failed "the history lost the name: $(jq -c '[.files[].name]' odd.json)"
expect 2 "a missing file with a control character" "$tozuk" send --no-preflight --no-compress \
  --via diskette --to oddout $'none\033[2J.cps'
if grep -q $'\033' err.txt; then failed "a usage error wrote an ESC"; fi

# Ten senders at once into one empty directory: every order that arrives is
# whole and its own (into a local directory only one can, the others finding
# it there), every other is refused (the directory in use, the earlier order,
# the network name taken), never "copied"; the history tells the same.
mkdir senders
for i in 0 1 2 3 4 5 6 7 8 9; do
  { printf 'order %d\n' "$i"; head -c 8000000 /dev/zero; } >"senders/side$i.cps"
done
side_by_side() {  # DIRECTORY DRIVE-TYPE
  local directory=$1 i header slide senders=() arrived=0
  mkdir "$directory"
  for i in 0 1 2 3 4 5 6 7 8 9; do
    TOZUK_DRIVE_TYPES="$home/$directory=$2" "$tozuk" send --no-preflight --no-compress \
      --via diskette --to "$directory" "senders/side$i.cps" >"side$i.out" 2>"side$i.err" </dev/null &
    senders+=($!)
  done
  for i in 0 1 2 3 4 5 6 7 8 9; do
    if wait "${senders[$i]}"; then
      arrived=$((arrived + 1))
      header=$(grep -lF "side$i.cps" "$directory"/*.HDR) || { failed "$2 side by side: no header of sender $i"; continue; }
      slide=${header%.HDR}001.SLI
      [ "$2" = fixed ] && slide=$directory/TOZUK001.SLI
      same "senders/side$i.cps" "$slide" "$2 side by side: the slide beside sender $i's header"
    elif ! grep -qE "is being copied into|holds the files of an earlier order|exists!" "side$i.err"; then
      failed "$2 side by side: sender $i was not refused: $(cat "side$i.err")"
    fi
  done
  [ "$arrived" -ge 1 ] || failed "$2 side by side: no order arrived"
  [ "$2" = remote ] || [ "$arrived" -le 1 ] || failed "$2 side by side: $arrived orders said they arrived"
  [ "$(find "$directory" -name '*.HDR' | wc -l)" = "$arrived" ] && [ ! -e "$directory/.tozuk-order.lock" ] ||
    failed "$2 side by side: $arrived orders arrived, the directory holds $(ls -A "$directory")"
  "$tozuk" history --json --limit 10 >history.json
  [ "$(jq -r '[.[] | select(.outcome != "delivered" and .outcome != "refused")] | length' history.json)" = 0 ] &&
    [ "$(jq -r 'map(select(.outcome == "delivered")) | length' history.json)" = "$arrived" ] ||
    failed "$2 side by side: the history says $(jq -c 'map(.outcome)' history.json)"
}
side_by_side side fixed
side_by_side netside remote

# With compression the order's only slide file is a ZIP archive of the files,
# and the presentation directory is as it was.
mkdir -p zipped
(ls -A slides; cksum slides/*) >before.txt
expect 0 "compressed delivery" "$tozuk" send --no-preflight --compress --via diskette --to zipped slides/a.cps \
  slides/b.cps
[ "$(ls zipped | tr '\n' ' ')" = "CUSTOMER.HDR TOZUK001.SLI " ] ||
  { echo "FAIL: compressed delivery: $(ls zipped)"; failures=$((failures + 1)); }
unzip -tq zipped/TOZUK001.SLI >/dev/null || { echo "FAIL: not a ZIP archive"; failures=$((failures + 1)); }
mkdir -p unzipped && unzip -q zipped/TOZUK001.SLI -d unzipped
same slides/a.cps unzipped/TOZUK001.CMP "first file in the archive"
same slides/b.cps unzipped/TOZUK002.CMP "second file in the archive"
(ls -A slides; cksum slides/*) >after.txt
same before.txt after.txt "the presentation directory"

# Ctrl+C during the wait for the archive cancels it: 3430, nothing delivered,
# nothing of the stage left beside the customer's files.
head -c 40000000 /dev/urandom >slides/big.cps
mkdir -p zipped2
"$tozuk" send --no-preflight --compress --via diskette --to zipped2 slides/big.cps >out.txt 2>err.txt </dev/null &
pid=$!
for _ in $(seq 300); do compgen -G "tmp/tozuk-stage-*/.pkzip-*" >/dev/null && break; sleep 0.05; done
compgen -G "tmp/tozuk-stage-*/.pkzip-*" >/dev/null ||
  { echo "FAIL: the archiver never ran"; failures=$((failures + 1)); }
kill -INT "$pid"
status=0
wait "$pid" || status=$?
[ "$status" = 130 ] || { echo "FAIL: Ctrl+C: exit status $status"; failures=$((failures + 1)); }
contains err.txt "Compression was cancelled." "Ctrl+C"
[ "$(ls -A slides | tr '\n' ' ')" = "a.cps b.cps big.cps " ] ||
  { echo "FAIL: Ctrl+C left $(ls -A slides)"; failures=$((failures + 1)); }
[ -z "$(ls zipped2)" ] || { echo "FAIL: Ctrl+C delivered $(ls zipped2)"; failures=$((failures + 1)); }
leftovers() {
  find "$home/tmp" "$home/slides" "$home/config" "$home/zipped2" -name '*pkzip*' -o \
    -name 'tozuk-stage-*' -o -name 'TOZUK???.CMP'
}
# The archiver, stopped with its helper, may take a moment to clean up.
for _ in $(seq 100); do [ -z "$(leftovers)" ] && break; sleep 0.05; done
[ -z "$(leftovers)" ] || { echo "FAIL: Ctrl+C left $(leftovers)"; failures=$((failures + 1)); }
rm slides/big.cps

# A file that cannot be read is named, and nothing is written (as nobody
# when root, who reads it all the same).
write_profile "ZUK/1234567"
mkdir -p unreadable
printf 'secret slide\n' >slides/closed.cps
chmod 000 slides/closed.cps
as_user=()
if [ "$(id -u)" = 0 ]; then
  chown -R nobody: "$home"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
fi
expect 1 "an unreadable file" "${as_user[@]}" "$tozuk" send --no-preflight --no-compress \
  --via diskette --to unreadable slides/a.cps slides/closed.cps
contains err.txt "slides/closed.cps cannot be read.  Nothing was sent." "the unreadable file named"
[ -z "$(ls unreadable)" ] || failed "an order of an unreadable file wrote $(ls unreadable)"
# A host.ini this user cannot read (as an installation's left to root) is
# told as such before any work, not as a password missing.
cp "$profile" profile.kept
write_profile "ZUK/1234567"
printf 'LOC000=Zukora Demo Center/5550100\nSD=Zukora Demo Center\nR=1200/T/COM1:/SPECIAL\n' >>"$profile"
printf 'S=USA/1/10/1200/\\/nonexistent\\/tty/ATZ^M/ATDT/ATH0^M/0\n' >>"$profile"
host_file="$home/config/tozuk/host.ini"
printf '[Host]\nPassword=SECRET^M\n' >"$host_file"
if [ "$(id -u)" = 0 ]; then chown root: "$host_file" && chmod 600 "$host_file"; else chmod 000 "$host_file"; fi
expect 1 "a host.ini that cannot be read" "${as_user[@]}" "$tozuk" send --no-preflight --compress slides/a.cps
contains err.txt "The host password is in $host_file, which you cannot read" "a host.ini that cannot be read"
[ -z "$(ls "$home/tmp")" ] || failed "a refused modem order left $(ls "$home/tmp")"
rm -f "$host_file"
mv profile.kept "$profile"
[ "$(id -u)" = 0 ] && chown -R root: "$home"
rm -f slides/closed.cps

# Card billing: the number and expiration are read, checked and never stored.
write_profile "VISA"
printf '4111 1111 1111 1111\n1230\n' >card.txt
expect 0 "card order" sh -c "'$tozuk' send --no-preflight --no-compress --via diskette --to out --replace --card-stdin slides/a.cps <card.txt"
if grep -q "4111" "$profile"; then echo "FAIL: the card number was stored"; failures=$((failures + 1)); fi
printf '4111 1111 1111 1112\n1230\n' >card.txt
expect 1 "bad card" sh -c "'$tozuk' send --no-preflight --no-compress --via diskette --to out --replace --card-stdin slides/a.cps <card.txt"
contains err.txt "The Visa account number you have entered is not valid" "bad card"
expect 2 "card without input" "$tozuk" send --no-preflight --no-compress --via diskette --to out slides/a.cps

# An incomplete address is refused with the billing dialog's own message.
printf '[Zukora ToZUK-Windows]\nBillInfo=ZUK/1234567\n' >"$profile"
expect 1 "incomplete billing" "$tozuk" send --no-preflight --no-compress --via diskette --to out slides/a.cps
contains err.txt "Please enter the name of your company" "incomplete billing"

finish "tozuk send"
