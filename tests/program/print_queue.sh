#!/usr/bin/env bash
# The bureau's printer queue through a CUPS of the test's own (its own
# configuration, spool and port on the loopback, started and stopped here):
# the queue made with the project's backend, a PDF and a PostScript file
# printed as a user of the test's own arrive in that user's print
# directory, named from the title, readable by the user alone, byte for
# byte; a second job of the same title gets its own name; a job of an
# unknown user, of root, and one for a print directory that is a link
# elsewhere fail with nothing written; a presentation printed from
# LibreOffice arrives and goes to the bureau simulator by tozuk send.
# The queue is made and removed by tozuk --install-printer / --remove-printer.
#   print_queue.sh BACKEND TOZUK
set -euo pipefail
backend=$1 tozuk=$(realpath "$2")
# CUPS runs a backend as root only for root; the test makes a user of its own.
[ "$(id -u)" = 0 ] || { echo "skipped: the print queue's test needs root"; exit 77; }
work=$(mktemp -d)
chmod 755 "$work"
user="tozuk-print-$$"
cupsd_pid=
cleanup() {
  [ -z "$cupsd_pid" ] || { kill "$cupsd_pid" 2>/dev/null; wait "$cupsd_pid" 2>/dev/null || true; }
  userdel "$user" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
failed() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir -p "$work"/{etc,spool,tmp,cache,state,log,home,lib/backend,elsewhere}
for part in filter daemon cgi-bin notifier monitor driver; do
  [ -e "/usr/lib/cups/$part" ] && ln -s "/usr/lib/cups/$part" "$work/lib/$part"
done
# As the package installs it: root's, and run by CUPS as root.
install -m 0700 "$backend" "$work/lib/backend/tozuk"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat >"$work/etc/cupsd.conf" <<CONF
LogLevel debug
Listen 127.0.0.1:$port
ServerName 127.0.0.1
DefaultAuthType None
WebInterface No
Browsing No
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat >"$work/etc/cups-files.conf" <<CONF
ServerRoot $work/etc
RequestRoot $work/spool
TempDir $work/tmp
CacheDir $work/cache
StateDir $work/state
ServerBin $work/lib
DataDir /usr/share/cups
AccessLog $work/log/access_log
ErrorLog $work/log/error_log
PageLog $work/log/page_log
CONF
chmod 0700 "$work/spool"
cupsd -f -c "$work/etc/cupsd.conf" -s "$work/etc/cups-files.conf" &
cupsd_pid=$!
server=127.0.0.1:$port
for _ in $(seq 300); do lpstat -h "$server" -r 2>/dev/null | grep -q 'is running' && break; sleep 0.1; done
lpstat -h "$server" -r | grep -q 'is running' || { cat "$work/log/error_log"; echo "FAIL: no cupsd"; exit 1; }

useradd -m -d "$work/home/$user" "$user"
home="$work/home/$user"
CUPS_SERVER=$server "$tozuk" --install-printer >"$work/install.out" 2>&1 ||
  { cat "$work/install.out"; echo "FAIL: the queue was not made"; exit 1; }
lpstat -h "$server" -v Zukora_Slides | grep -q 'tozuk:/' || failed "the queue does not use the backend"

gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -o "$work/talk.pdf" -c showpage showpage
printf '%%!PS-Adobe-3.0\n%%%%Title: talk\nshowpage\n' >"$work/talk.ps"
chmod 644 "$work/talk.pdf" "$work/talk.ps"

print() {  # print USER TITLE FILE: the job's number, once it has ended
  local job
  job=$(lp -h "$server" -U "$1" -d Zukora_Slides -t "$2" "$3" | sed -n 's/.*Zukora_Slides-\([0-9]*\).*/\1/p')
  for _ in $(seq 600); do
    lpstat -h "$server" -W not-completed -o Zukora_Slides 2>/dev/null | grep -q "Zukora_Slides-$job " || break
    sleep 0.1
  done
  echo "$job"
}
arrived() {  # arrived NAME SOURCE WHAT
  local file="$home/Zukora/$1"
  if [ ! -f "$file" ]; then failed "$3: no $file ($(ls -A "$home/Zukora" 2>/dev/null))"; return; fi
  cmp -s "$file" "$2" || failed "$3: $1 differs from what was printed"
  [ "$(stat -c '%a %U' "$file")" = "600 $user" ] || failed "$3: $1 is $(stat -c '%a %U' "$file")"
}

print "$user" "Quarterly review" "$work/talk.pdf" >/dev/null
arrived "Quarterly review.pdf" "$work/talk.pdf" "a PDF"
print "$user" "Quarterly review" "$work/talk.ps" >/dev/null
arrived "Quarterly review.ps" "$work/talk.ps" "a PostScript file"
print "$user" "Quarterly review" "$work/talk.pdf" >/dev/null
arrived "Quarterly review (2).pdf" "$work/talk.pdf" "a second job of the same title"
[ "$(stat -c %a "$home/Zukora")" = 700 ] || failed "the print directory is $(stat -c %a "$home/Zukora")"
# The profile's PrintDirectory (tozuk config set print-directory) is followed.
mkdir -p "$home/.config/tozuk"
printf '[Zukora ToZUK-Windows]\nPrintDirectory=~/Printed\n' >"$home/.config/tozuk/TOZUK.INI"
chown -R "$user": "$home/.config"
print "$user" "Board meeting" "$work/talk.pdf" >/dev/null
[ -f "$home/Printed/Board meeting.pdf" ] || failed "the job did not follow PrintDirectory"
rm -rf "$home/.config"

# Refused: nothing written anywhere.
before=$(ls -A "$home/Zukora")
for who in nosuchuser-$$ root; do
  print "$who" "Refused" "$work/talk.pdf" >/dev/null
  [ "$(ls -A "$home/Zukora")" = "$before" ] || failed "a job of $who wrote $(ls -A "$home/Zukora")"
  [ ! -e /root/Zukora ] || failed "a job of root wrote /root/Zukora"
done
grep -q "no user of this machine" "$work/log/error_log" || failed "the unknown user is not in CUPS's log"
rm -rf "$home/Zukora"
ln -s "$work/elsewhere" "$home/Zukora"
print "$user" "Elsewhere" "$work/talk.pdf" >/dev/null
[ -z "$(ls -A "$work/elsewhere")" ] || failed "a job wrote through a link: $(ls -A "$work/elsewhere")"
grep -q "Zukora/ is not a directory of $user" "$work/log/error_log" ||
  failed "the linked print directory is not in CUPS's log"
rm "$home/Zukora"
# A presentation printed from LibreOffice itself (as its owner, to this
# CUPS) arrives, and goes to the bureau simulator by tozuk send as a
# document.
as_user() { setpriv --reuid="$user" --regid="$(id -g "$user")" --init-groups -- "$@"; }
as_user mkdir -m 700 "$home/office-run"
office=(env HOME="$home" CUPS_SERVER="$server" XDG_CACHE_HOME="$home/office-cache"
  XDG_RUNTIME_DIR="$home/office-run" soffice --headless "-env:UserInstallation=file://$home/office")
as_user "${office[@]}" --infilter=impress_pdf_import --convert-to odp --outdir "$home" \
  "$work/talk.pdf" >"$work/office.out" 2>&1 || true
as_user mv "$home/talk.odp" "$home/Board deck.odp" 2>/dev/null ||
  { cat "$work/office.out"; failed "LibreOffice made no presentation"; }
as_user "${office[@]}" --pt Zukora_Slides "$home/Board deck.odp" >"$work/office.out" 2>&1 ||
  failed "LibreOffice did not print: $(cat "$work/office.out")"
printed=
for _ in $(seq 600); do
  printed=$(find "$home/Zukora" -maxdepth 1 -name 'Board deck.*' -print -quit 2>/dev/null || true)
  [ -n "$printed" ] && break
  sleep 0.1
done
[ -n "$printed" ] || { failed "LibreOffice's job did not arrive"; printed="$home/Printed/Board meeting.pdf"; }
order_home="$work/sender"
mkdir -p "$order_home/config" "$order_home/tmp" "$order_home/orders"
cp "$printed" "$order_home/"
"$(dirname "$tozuk")/zukhost" --tcp 0 --orders "$order_home/orders" >"$order_home/zukhost.out" 2>&1 &
bureau=$!
for _ in $(seq 100); do grep -q '^tcp:' "$order_home/zukhost.out" && break; sleep 0.1; done
"$(dirname "$0")/../../scripts/modem_profile.sh" "$order_home/config/tozuk" \
  "$(head -n 1 "$order_home/zukhost.out")" 19200 DEMO ZUK
(cd "$order_home" && HOME="$order_home" XDG_CONFIG_HOME="$order_home/config" \
  XDG_DATA_HOME="$order_home/data" TMPDIR="$order_home/tmp" "$tozuk" send --no-compress \
  --via modem "$order_home/$(basename "$printed")" >"$order_home/out.txt" 2>&1) ||
  failed "tozuk send of the printed job: $(tail -n 3 "$order_home/out.txt")"
kill "$bureau" 2>/dev/null
wait "$bureau" 2>/dev/null || true
slide=$(find "$order_home/orders" -name '*001.SLI' -print -quit)
[ -n "$slide" ] && head -c 2 "$slide" | grep -q '%!' ||
  failed "the printed job did not reach the bureau as PostScript"

CUPS_SERVER=$server "$tozuk" --remove-printer >/dev/null 2>&1 || failed "the queue was not removed"
! lpstat -h "$server" -p Zukora_Slides >/dev/null 2>&1 || failed "the removed queue is listed"
[ "$failures" = 0 ] || { grep -E '^[EW] ' "$work/log/error_log" | tail -n 20; exit 1; }
echo "print queue ok"
