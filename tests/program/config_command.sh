#!/usr/bin/env bash
# `tozuk config` on a fresh profile: each value checked as its dialog checks
# that field, stored where the desktop reads it, and enough for `tozuk send`
# to deliver an order without the desktop.
set -euo pipefail
# shellcheck source=tests/program/checks.sh
source "$(dirname "$0")/checks.sh"
tozuk=$1
fresh_home slides out

shown() {  # KEY VALUE: what `config show` lists for the key
  expect 0 "show" "$tozuk" config show
  contains out.txt "$1=$2" "show $1"
}

# The address and the billing of a fresh profile, then an order by diskette.
while read -r key value; do
  expect 0 "set $key" "$tozuk" config set "$key" "$value"
done <<'KEYS'
contact Jane Doe
company Zukora Graphics
street1 1 Main St.
city Syracuse
state NY
zip 13088
phone 315 555 0100
account 1234567
po PO-77
courier Fast Freight
KEYS
shown company "Zukora Graphics"
shown billing direct
printf 'one slide\n' >slides/a.cps
expect 0 "an order sent with the settings made" \
  "$tozuk" send --no-preflight --no-compress --via diskette --to out slides/a.cps
same slides/a.cps out/TOZUK001.SLI "the slide file"
for text in "Zukora Graphics" "Syracuse" "1234567" "PO-77"; do
  contains out/CUSTOMER.HDR "$text" "the header"
done
# The profile keeps an account number for direct billing alone: a card's
# billing tells that it goes, and direct billing without one says so.
expect 0 "card billing" "$tozuk" config set billing visa
contains err.txt "the direct account number 1234567 is no longer stored" "card billing"
expect 0 "direct billing again" "$tozuk" config set billing direct
contains err.txt "billing is direct, with no account number: set account NUMBER" "direct billing again"
expect 0 "the account again" "$tozuk" config set account 1234567

# Values the dialogs refuse, with their message; nothing is written.
while IFS='|' read -r key value message; do
  before=$(cat "$profile")
  expect 1 "set $key \"$value\"" "$tozuk" config set "$key" "$value"
  contains err.txt "$message" "set $key \"$value\""
  [ "$before" = "$(cat "$profile")" ] || {
    echo "FAIL: set $key \"$value\" changed the profile"
    failures=$((failures + 1))
  }
done <<'REFUSED'
contact|Jo|At least three characters are required
state|N|At least 2 characters are required
zip|123456789012345|zip holds at most 14 characters
company| |Please enter the name of your company
id-chars|ab1|Please enter three alphabetic characters
speed|9601|speed 9601 was refused: a line runs at 300, 600, 1200, 2400, 4800, 9600, 14400, 19200 bit/s
port|nowhere|port takes COMn:, a device path
billing|cash|billing takes direct, mastercard, visa or amex
compress|maybe|compress takes on or off
prefixing|some|prefixing takes auto, safe or minimal
batch|maybe|batch takes on, off or network
account||A Zukora account number is required
destination|Mars|no destination named Mars
REFUSED

# The standard set keeps COM2: and 2400 bit/s; a device path and another
# speed take the special set, each keeping the other value in force.
expect 0 "standard port" "$tozuk" config set port COM2:
contains "$profile" "R=1200/T/COM2:/STANDARD" "standard port"
expect 0 "standard speed" "$tozuk" config set speed 2400
contains "$profile" "R=2400/T/COM2:/STANDARD" "standard speed"
expect 0 "a device path" "$tozuk" config set port /dev/ttyUSB0
shown port /dev/ttyUSB0
shown speed 2400
expect 0 "a special speed" "$tozuk" config set speed 19200
shown port /dev/ttyUSB0
shown speed 19200
expect 0 "id characters" "$tozuk" config set id-chars xyz
shown id-chars XYZ
expect 0 "compression off" "$tozuk" config set compress off
shown compress off
shown prefixing auto
expect 0 "minimal prefixing" "$tozuk" config set prefixing minimal
shown prefixing minimal
contains "$profile" "Prefixing=minimal" "minimal prefixing"
shown print-directory "~/Zukora"
expect 0 "a print directory" "$tozuk" config set print-directory "~/Slides/printed"
shown print-directory "~/Slides/printed"
contains "$profile" "PrintDirectory=~/Slides/printed" "a print directory"
expect 1 "a relative print directory" "$tozuk" config set print-directory printed
contains err.txt "print-directory takes a path from / or from ~/" "a relative print directory"
shown batch network
expect 0 "batch everywhere" "$tozuk" config set batch on
contains "$profile" "KermitBatch=on" "batch everywhere"

# The destination directory.
expect 0 "add a destination" "$tozuk" config destinations add "Night desk" "315 555 0199"
expect 1 "the same name again" "$tozuk" config destinations add "Night desk" "1"
expect 1 "a phone number the entry cannot keep" \
  "$tozuk" config destinations add "Long" "123456789012345678901"
expect 0 "choose it" "$tozuk" config set destination "Night desk"
expect 0 "list" "$tozuk" config destinations
contains out.txt "* Night desk	315 555 0199" "the current destination marked"
expect 0 "remove it" "$tozuk" config destinations remove "Night desk"
expect 0 "list after the removal" "$tozuk" config destinations list
if grep -q "Night desk" out.txt; then
  echo "FAIL: the removed destination is listed"
  failures=$((failures + 1))
fi
shown destination "$(sed -n 's/^SD=//p' "$profile")"
expect 1 "remove one that is not there" "$tozuk" config destinations remove "Night desk"

# A value the profile cannot keep as given is refused, named, and leaves the
# stored value; exit 0 means it reads back exactly.
cp "$profile" before.ini
for key in contact mail-stop company street1 street2 city state zip phone account po courier \
  courier-account id-chars port destination; do
  for value in $'Evil\nCorp' $'Evil\rCorp' $'Evil\tCorp' $'Evil\033Corp' $'Evil\xc2\x9b31mCorp'; do
    expect 1 "set $key with a control character" "$tozuk" config set "$key" "$value"
    contains err.txt "$key" "the refusal of $key names it"
  done
done
expect 1 "a destination with a line end" "$tozuk" config destinations add $'Night\nDesk' 5550100
same before.ini "$profile" "refused values leave the profile"
# A profile edited by hand shows what a terminal would take as a command
# as its escapes, as history show does.
cp "$profile" edited.ini
sed -i "s|^SD=.*|SD=Night$(printf '\033')]0;owned$(printf '\a')Desk|" "$profile"
expect 0 "show an edited profile" "$tozuk" config show
if grep -q $'[\e\a]' out.txt; then
  echo "FAIL: config show prints control characters raw"
  failures=$((failures + 1))
fi
contains out.txt 'destination=Night\033]0;owned\aDesk' "config show escapes them"
cp edited.ini "$profile"
for value in "Zukora/Graphics" "A = B; C" "Ünïcödé Ltd" "\\server\share"; do
  expect 0 "set company $value" "$tozuk" config set company "$value"
  shown company "${value//\\/\\\\}"  # a backslash shown doubled, as history show does
done

# A send that runs while the customer's letters are set writes back none of
# its own (it waits for the card on a FIFO meanwhile).
sed -i 's|^BillInfo=.*|BillInfo=VISA|' "$profile"
mkfifo card
"$tozuk" send --no-preflight --no-compress --via diskette --to out --replace --card-stdin slides/a.cps \
  <card >send.out 2>&1 &
sender=$!
exec 3>card
# The send has read its settings once it waits for the card.
reading() {  # blocked in a read of its standard input (the system call 0 on x86-64)
  case $(cat "/proc/$sender/wchan" 2>/dev/null) in *pipe_read) return 0 ;; esac
  case $(cat "/proc/$sender/syscall" 2>/dev/null) in "0 0x0 "*) return 0 ;; esac
  return 1
}
for _ in $(seq 600); do reading && break; sleep 0.05; done
reading || failed "the send never waited for the card: $(cat send.out)"
expect 0 "set id-chars beside a send" "$tozuk" config set id-chars QRS
printf '4111111111111111\n1230\n' >&3
exec 3>&-
wait "$sender" || failed "the send beside config set: $(cat send.out)"
contains "$profile" "IDChars=QRS" "the letters set while a send ran"

# Usage errors.
expect 2 "no command" "$tozuk" config
expect 2 "an unknown key" "$tozuk" config set colour red
contains err.txt "unknown key colour" "an unknown key"
expect 2 "set without a value" "$tozuk" config set city
expect 2 "an unknown command" "$tozuk" config frob
expect 0 "help" "$tozuk" config --help
contains out.txt "usage: tozuk config" "help"

finish "tozuk config"
