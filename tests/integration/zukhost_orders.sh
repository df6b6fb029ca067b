#!/usr/bin/env bash
# Modem orders as a customer makes them with tozuk send, against the bureau
# simulator and the system's Kermit server behind it, one scenario a run:
#   zukhost_orders.sh TOZUK ZUKHOST complete|cancel|cancelfile|killed|faults|cut|compressed|tcp|relayed|tls|noisy|history|documents|farend [FAR_KERMIT [RELAY]]
# (farend: the bureau's Kermit is FAR_KERMIT, a receiver of its own;
# relayed: the link is RELAY, a delay each way and a rate cap.)
set -euo pipefail
tozuk=$1 zukhost=$2 scenario=$3 far_kermit=${4:-} relay=${5:-}
home=$(mktemp -d)
bureau=
stop_bureau() { [ -z "$bureau" ] || { kill "$bureau" 2>/dev/null && wait "$bureau" 2>/dev/null; } || true; }
trap 'stop_bureau; rm -rf "$home"' EXIT
export XDG_CONFIG_HOME="$home/config" HOME="$home" LC_ALL=C TMPDIR="$home/tmp" \
  XDG_RUNTIME_DIR="$home/run" XDG_CACHE_HOME="$home/cache" TOZUK_LOCK_DIR="$home/locks" \
  XDG_DATA_HOME="$home/.local/share" XDG_STATE_HOME="$home/.local/state"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
mkdir -p "$home/config/tozuk" "$home/slides" "$home/orders" "$home/tmp" "$home/cache" "$home/locks"
mkdir -m 700 "$home/run"
# Credentials that occur nowhere else, so that a leak is found by grep.
user=jdoe42 password=S3cr3tWord
use_port() {  # use_port PORT: the profile sends by modem over the port (a device or a network's)
  "$(dirname "$0")/../../scripts/modem_profile.sh" "$home/config/tozuk" "$1" 19200 \
    "$password" "$user"
}
use_port "$home/modem"

fail() {
  echo "FAIL: $*"
  sed 's/^/  out: /' "$home/out.txt" 2>/dev/null || true
  sed 's/^/  err: /' "$home/err.txt" 2>/dev/null || true
  sed 's/^/  zukhost: /' "$home/zukhost.out" 2>/dev/null || true
  exit 1
}
postscript() {  # postscript FILE BYTES: slides of plain PostScript text
  awk -v size="$2" 'BEGIN {
    text = "%!PS-Adobe-3.0\n"
    for (i = 1; length(text) < size; i++) text = text "newpath " i " " (i * 7 % 612) " moveto 0.5 setgray stroke showpage\n"
    printf "%s", substr(text, 1, size) }' >"$1"
}
start_bureau() {  # start_bureau [zukhost options]
  stop_bureau
  rm -f "$home/modem"
  "$zukhost" --link "$home/modem" --orders "$home/orders" --user "$user" --password "$password" \
    "$@" >"$home/zukhost.out" 2>&1 &
  bureau=$!
  for _ in $(seq 50); do [ -e "$home/modem" ] && break; sleep 0.1; done
}
serve_network() {  # serve_network [zukhost options]: the bureau on a port of its own, in $port
  stop_bureau
  "$zukhost" --tcp 0 --orders "$home/orders" --user "$user" --password "$password" "$@" \
    >"$home/zukhost.out" 2>&1 &
  bureau=$!
  for _ in $(seq 50); do grep -Eq '^(tcp|tls):' "$home/zukhost.out" && break; sleep 0.1; done
  port=$(head -n 1 "$home/zukhost.out")
}
send_order() {  # send_order EXPECTED-STATUS [tozuk send options and files]: the order by modem
  local expected=$1 status=0
  shift
  "$tozuk" send --no-preflight --via modem "$@" >"$home/out.txt" 2>"$home/err.txt" </dev/null || status=$?
  [ "$status" = "$expected" ] || fail "exit status $status, expected $expected"
  ! grep -q -e "$user" -e "$password" "$home/out.txt" "$home/err.txt" ||
    fail "the user name or password was shown"
}
interrupt_order_at() {  # interrupt_order_at EVENT FILE...: Ctrl+C to an order by modem once
  # zukhost tells EVENT (at most a minute); its exit status in status, the time in interrupted_at
  local event=$1 sender
  shift
  "$tozuk" send --no-preflight --no-compress --via modem "$@" \
    >"$home/out.txt" 2>"$home/err.txt" </dev/null &
  sender=$!
  for _ in $(seq 600); do grep -q "$event" "$home/zukhost.out" && break; sleep 0.1; done
  grep -q "$event" "$home/zukhost.out" || fail "zukhost never told \"$event\""
  kill -INT "$sender"
  interrupted_at=$SECONDS
  status=0
  wait "$sender" || status=$?
}
contains() {  # contains TEXT: the summary holds it
  grep -qF -- "$1" "$home/out.txt" || fail "the summary lacks \"$1\""
}
order="$home/orders/12345"

case $scenario in
  complete)  # three files as one order, stored byte for byte, then the empty trailer
    postscript "$home/slides/one.cps" 3000
    head -c 30000 /dev/urandom >"$home/slides/two.cps"
    postscript "$home/slides/three.cps" 12000
    start_bureau
    send_order 0 --no-compress --verbose "$home"/slides/{one,two,three}.cps
    head -c 4 "$order/12345.HDR" | grep -q HD01 || fail "no header"
    # Without a terminal, --verbose tells each stage and file on a line of its own.
    for name in one two three; do
      [ "$(grep -c "$name.cps now being sent" "$home/err.txt")" = 1 ] ||
        fail "--verbose did not tell $name.cps once"
    done
    for file in one:001 two:002 three:003; do
      cmp "$home/slides/${file%:*}.cps" "$order/12345${file#*:}.SLI" || fail "${file%:*} differs"
    done
    [ -e "$order/12345.END" ] && [ ! -s "$order/12345.END" ] || fail "no empty trailer"
    tail -n 3 "$home/out.txt" | grep -q "3 files sent successfully as order number 12345" ||
      fail "the summary does not end with the files sent"
    ! grep -q "not sent" "$home/out.txt" || fail "a file reported not sent"
    # Stopped, the bureau takes its link with it; started again on the same
    # orders, it numbers the next order after them.
    stop_bureau
    [ ! -e "$home/modem" ] && [ ! -L "$home/modem" ] || fail "the link outlived the bureau"
    start_bureau
    send_order 0 --no-compress "$home/slides/one.cps"
    contains "1 file sent successfully as order number 12346"
    cmp "$home/slides/one.cps" "$home/orders/12346/12346001.SLI" || fail "the second order differs"
    ;;
  cancel)  # Ctrl+C while the modem dials a number that never answers
    postscript "$home/slides/one.cps" 3000
    start_bureau --fault noanswer
    interrupt_order_at "modem: ATDT" "$home/slides/one.cps"
    [ "$status" = 130 ] || fail "exit status $status after Ctrl+C"
    # Given up at once, not after the 120 s the modem is given.
    [ $((SECONDS - interrupted_at)) -lt 60 ] || fail "the cancel took too long"
    contains "Send was cancelled"
    contains "1 file not sent"
    grep -q "modem: ATH0" "$home/zukhost.out" || fail "no hang-up"
    [ ! -e "$order" ] || fail "an order was made"
    # Ctrl+C once the trailer has arrived, while the host keeps the logout
    # unanswered: the order was delivered, and the exit status says so.
    start_bureau --fault holdlogout
    interrupt_order_at "logout held" "$home/slides/one.cps"
    [ "$status" = 0 ] || fail "exit status $status after a Ctrl+C that came after the order"
    contains "1 file sent successfully as order number 12345"
    [ -e "$order/12345.END" ] || fail "no trailer"
    # Killed there, the order still reads as delivered: it arrived.
    start_bureau --fault holdlogout --first-order 12400
    "$tozuk" send --no-preflight --no-compress --via modem "$home/slides/one.cps" \
      >"$home/out.txt" 2>"$home/err.txt" </dev/null &
    sender=$!
    for _ in $(seq 600); do grep -q "logout held" "$home/zukhost.out" && break; sleep 0.1; done
    kill -KILL "$sender"
    wait "$sender" 2>/dev/null || true
    [ -e "$home/orders/12400/12400.END" ] || fail "no trailer before the kill"
    "$tozuk" history --json --limit 1 >"$home/history.json" || fail "no history"
    jq -e '.[0] | .order == "12400" and .outcome == "delivered"' "$home/history.json" >/dev/null ||
      fail "a killed order that arrived reads $(jq -c '.[0] | [.order, .outcome]' "$home/history.json")"
    ;;
  cancelfile)  # Ctrl+C in the middle of a file: the bureau keeps nothing of it
    head -c 400000 /dev/urandom >"$home/slides/big.cps"
    start_bureau --speed 19200
    "$tozuk" send --no-preflight --no-compress --via modem "$home/slides/big.cps" \
      >"$home/out.txt" 2>"$home/err.txt" </dev/null &
    sender=$!
    partial="$order/12345001.SLI"
    for _ in $(seq 1800); do
      [ "$(stat -c %s "$partial" 2>/dev/null || echo 0)" -gt 30000 ] && break
      sleep 0.1
    done
    [ "$(stat -c %s "$partial" 2>/dev/null || echo 0)" -gt 30000 ] || fail "the file never moved"
    kill -INT "$sender"
    status=0
    wait "$sender" || status=$?
    [ "$status" = 130 ] || fail "exit status $status after Ctrl+C"
    contains "Send was cancelled"
    [ ! -e "$partial" ] || fail "the bureau kept $(stat -c %s "$partial") bytes of the file"
    [ ! -e "$order/12345.END" ] || fail "a trailer for a cancelled order"
    ;;
  killed)  # card-billed orders killed while they dial: the card number stays nowhere
    postscript "$home/slides/one.cps" 3000
    sed -i 's|^BillInfo=.*|BillInfo=VISA|' "$home/config/tozuk/TOZUK.INI"
    card=4111111111111111
    printf '%s\n1230\n' "$card" >"$home/card.txt"
    start_bureau --fault noanswer
    for round in 1 2 3 4 5; do
      : >"$home/zukhost.out"
      "$tozuk" send --no-preflight --no-compress --via modem --card-stdin "$home/slides/one.cps" \
        <"$home/card.txt" >"$home/out.txt" 2>"$home/err.txt" &
      sender=$!
      for _ in $(seq 300); do grep -q "modem: ATDT" "$home/zukhost.out" && break; sleep 0.1; done
      grep -q "modem: ATDT" "$home/zukhost.out" || fail "no dial in round $round"
      # A program that holds the password and the card writes no core file.
      grep -Eq '^Max core file size +0 +0 ' "/proc/$sender/limits" ||
        fail "core files allowed: $(grep 'core' "/proc/$sender/limits")"
      kill -KILL "$sender"
      wait "$sender" 2>/dev/null || true
      start_bureau --fault noanswer  # the call of the killed sender is over
    done
    # One ordinary start, then nothing anywhere holds the card number.
    "$tozuk" send --help >/dev/null
    found=$(grep -rl "$card" "$home/tmp" "$home/run" "$home/config" "$home/.local" 2>/dev/null || true)
    [ -z "$found" ] || fail "the card number is kept in $found"
    ;;
  faults)  # calls that fail: each its summary line and the diagnostic record
    "$zukhost" --help | grep -q "usage: zukhost" || fail "zukhost --help prints no usage"
    postscript "$home/slides/one.cps" 3000
    while IFS='|' read -r fault line record reason; do
      start_bureau --fault "$fault"
      send_order 1 --no-compress "$home/slides/one.cps"
      contains "$line"
      contains "1 file not sent"
      contains "** DIAGNOSTIC INFORMATION **"
      contains "$record"
      # What the host said no to, in plain words, also on standard error.
      if [ -n "$reason" ]; then
        contains "$reason"
        grep -qF -- "$reason" "$home/err.txt" || fail "\"$reason\" is not on standard error"
      fi
    done <<'CASES'
busy|The call could not be completed: BUSY|<< ^JBUSY^M|
nodialtone|The call could not be completed: NO DIALTONE|<< ^JNO DIALTONE^M|
silent|A failure occurred while connecting to the modem|** TIMED OUT **|
authorization|The server is not responding|>> PASSWORD|the host refused the user name or password
badacc|The server is not responding|ACCTOK|the host refused the account
CASES
    contains ">> USERNAME"
    [ ! -e "$order" ] || fail "an order was made"
    ;;
  cut)  # the line is cut during the second of three files
    postscript "$home/slides/one.cps" 3000
    head -c 40000 /dev/urandom >"$home/slides/two.cps"
    postscript "$home/slides/three.cps" 3000
    start_bureau --cut-after 12000
    send_order 1 --no-compress "$home"/slides/{one,two,three}.cps
    cmp "$home/slides/one.cps" "$order/12345001.SLI" || fail "the first file differs"
    contains '"one.cps" sent successfully'
    contains '"two.cps" not sent'
    contains '"three.cps" not sent'
    contains "1 file sent successfully as order number 12345"
    contains "the line went dead"
    contains "2 files not sent"
    [ ! -e "$order/12345.END" ] || fail "a trailer for an incomplete order"
    ;;
  compressed)  # the header and one archive holding the three files
    postscript "$home/slides/one.cps" 3000
    head -c 30000 /dev/urandom >"$home/slides/two.cps"
    postscript "$home/slides/three.cps" 12000
    start_bureau
    send_order 0 --compress "$home"/slides/{one,two,three}.cps
    ls "$order" | grep -qx 12345.HDR || fail "no header"
    [ "$(ls "$order" | grep -c SLI)" = 1 ] || fail "not one slide file"
    [ -e "$order/12345.END" ] || fail "no trailer"
    for file in one:001 two:002 three:003; do
      unzip -p "$order/12345001.SLI" "TOZUK${file#*:}.CMP" | cmp - "$home/slides/${file%:*}.cps" ||
        fail "${file%:*} differs in the archive"
    done
    [ "$(ls "$home/slides")" = "$(printf 'one.cps\nthree.cps\ntwo.cps')" ] ||
      fail "files left beside the customer's"
    contains '"TOZUK.ZIP" sent successfully'
    for name in one two three; do contains "\"$name.cps\" in the archive"; done
    [ ! -s "$home/err.txt" ] || fail "a delivered order printed $(cat "$home/err.txt")"
    ;;
  history)  # the history of a delivered diskette order, a busy call, a cancelled call and kills
    postscript "$home/slides/one.cps" 3000
    head -c 400000 /dev/urandom >"$home/slides/big.cps"
    mkdir "$home/disk"
    TOZUK_DRIVE_TYPES="$home/disk=removable" "$tozuk" send --no-preflight --no-compress --via diskette \
      --to "$home/disk" "$home/slides/one.cps" >"$home/out.txt" 2>"$home/err.txt" </dev/null ||
      fail "the diskette order was not delivered"
    start_bureau --fault busy
    send_order 1 --no-compress --mix prints=2 "$home/slides/one.cps"
    start_bureau --fault noanswer
    dial_and() {  # dial_and SIGNAL [files]: an order stopped by the signal while it dials
      local signal=$1
      shift
      "$tozuk" send --no-preflight --no-compress --via modem "$@" >"$home/out.txt" 2>"$home/err.txt" </dev/null &
      sender=$!
      for _ in $(seq 300); do grep -q "modem: ATDT" "$home/zukhost.out" && break; sleep 0.1; done
      grep -q "modem: ATDT" "$home/zukhost.out" || fail "no dial"
      kill "-$signal" "$sender"
      wait "$sender" 2>/dev/null || true
    }
    dial_and INT "$home/slides/one.cps"
    "$tozuk" history --json >"$home/history.json" || fail "no history"
    sum=$(sha256sum "$home/slides/one.cps" | cut -d' ' -f1)
    jq -e --arg sum "$sum" --arg path "$home/slides/one.cps" '
      length == 3 and map(.way) == ["modem", "modem", "diskette"]
      and map(.outcome) == ["cancelled", "failed", "delivered"]
      and all(.[]; .files[0].sha256 == $sum and .files[0].path == $path)
      and map(.files[0].arrived) == [false, false, true]
      and .[1].files[0].mix == [0,0,2,0,0,0,0]
      and (.[1].destination | length > 0) and .[1].order == null
      and (.[1].summary | contains("The call could not be completed: BUSY"))
      and (.[0].summary | contains("Send was cancelled"))' "$home/history.json" >/dev/null ||
      fail "the history holds $(cat "$home/history.json")"
    # Killed as the order is recorded, while it dials and in the middle of a
    # file: each order stays, marked interrupted, and the database stays whole.
    recorded() { sqlite3 -cmd '.timeout 5000' "$home/.local/share/tozuk/history.sqlite" 'SELECT count(*) FROM orders'; }
    for round in $(seq 20); do
      start_bureau --fault noanswer
      if [ "$round" -le 12 ]; then
        before=$(recorded)
        "$tozuk" send --no-preflight --no-compress --via modem "$home/slides/one.cps" >/dev/null 2>&1 </dev/null &
        sender=$!
        for _ in $(seq 300); do [ "$(recorded)" -gt "$before" ] && break; sleep 0.01; done
        kill -KILL "$sender"
        wait "$sender" 2>/dev/null || true
      elif [ "$round" -le 18 ]; then
        dial_and KILL "$home/slides/one.cps"
      else
        start_bureau --speed 19200
        "$tozuk" send --no-preflight --no-compress --via modem "$home/slides/one.cps" "$home/slides/big.cps" \
          >"$home/out.txt" 2>"$home/err.txt" </dev/null &
        sender=$!
        for _ in $(seq 1800); do
          [ "$(stat -c %s "$order/12345002.SLI" 2>/dev/null || echo 0)" -gt 5000 ] && break
          sleep 0.1
        done
        kill -KILL "$sender"
        wait "$sender" 2>/dev/null || true
        rm -rf "$order"
      fi
    done
    stop_bureau
    ! grep -rq -e "$user" -e "$password" "$home/.local/share/tozuk" || fail "the history holds the login"
    [ "$(sqlite3 "$home/.local/share/tozuk/history.sqlite" 'PRAGMA integrity_check')" = ok ] ||
      fail "the killed orders damaged the history"
    "$tozuk" history --json >"$home/history.json" || fail "no history after the kills"
    # The orders killed in the middle of their second file: the first arrived,
    # and the host's order number was kept as it was given.
    jq -e 'length == 23 and (.[0:20] | all(.outcome == "interrupted" and .ended == null))
           and (.[0:2] | all(.files[0].arrived and (.files[1].arrived | not) and .order == "12345"))
           and (.[2:20] | all(.files[0].arrived | not))' \
      "$home/history.json" >/dev/null ||
      fail "the killed orders are $(jq -c 'map([.id, .outcome])' "$home/history.json")"
    ;;
  documents)  # a PDF file and a presentation made of it, over a network link
    gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -o "$home/slides/talk.pdf" -c \
      '<< /PageSize [720 480] >> setpagedevice 72 72 200 100 rectfill showpage
       << /PageSize [612 792] >> setpagedevice 72 72 200 100 rectfill showpage'
    soffice --headless "-env:UserInstallation=file://$home/office" --infilter=impress_pdf_import \
      --convert-to odp --outdir "$home/slides" "$home/slides/talk.pdf" >/dev/null 2>&1
    sha256sum "$home/slides/talk.pdf" "$home/slides/talk.odp" >"$home/before.txt"
    serve_network
    use_port "$port"
    mkdir -p "$home/kept"
    send_order 0 --no-compress --keep-converted "$home/kept" "$home/slides/talk.pdf" "$home/slides/talk.odp"
    sha256sum --quiet -c "$home/before.txt" || fail "a customer's file changed"
    for k in 1 2; do
      sent="$order/1234500$k.SLI"
      head -c 4 "$sent" | grep -q '%!PS' || fail "slide $k did not arrive as PostScript"
      rendered=$(gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox -f "$sent" 2>&1 | grep -c '^%%BoundingBox')
      [ "$rendered" = 2 ] || fail "slide $k arrived with $rendered pages of 2"
    done
    cmp "$home/kept/talk.pdf.ps" "$order/12345001.SLI" || fail "the PDF's PostScript differs"
    cmp "$home/kept/talk.odp.ps" "$order/12345002.SLI" || fail "the presentation's PostScript differs"
    [ -e "$order/12345.END" ] || fail "no trailer"
    contains "2 files sent successfully as order number 12345"
    ;;
  tcp)  # the same order over a network link to the host instead of a serial device
    postscript "$home/slides/one.cps" 3000
    head -c 30000 /dev/urandom >"$home/slides/two.cps"
    serve_network
    use_port "$port"
    send_order 0 --no-compress "$home"/slides/{one,two}.cps
    cmp "$home/slides/one.cps" "$order/12345001.SLI" || fail "one differs"
    cmp "$home/slides/two.cps" "$order/12345002.SLI" || fail "two differs"
    [ -e "$order/12345.END" ] || fail "no trailer"
    contains "2 files sent successfully as order number 12345"
    # An order cancelled in the middle of a file: the bureau serves the next.
    head -c 3000000 /dev/urandom >"$home/slides/big.cps"
    "$tozuk" send --no-preflight --no-compress --via modem "$home/slides/big.cps" \
      >"$home/out.txt" 2>"$home/err.txt" </dev/null &
    sender=$!
    for _ in $(seq 600); do
      [ "$(stat -c %s "$home/orders/12346/12346001.SLI" 2>/dev/null || echo 0)" -gt 10000 ] && break
      sleep 0.05
    done
    kill -INT "$sender"
    wait "$sender" 2>/dev/null || true
    kill -0 "$bureau" 2>/dev/null || fail "the bureau died with the cancelled order"
    send_order 0 --no-compress "$home/slides/one.cps"
    contains "1 file sent successfully as order number 12347"
    # A slide the host cannot store (a directory holds its name, and its
    # Kermit answers with an error packet) fails alone: the files after it
    # arrive in a new transaction, the summary names it, and no trailer goes.
    postscript "$home/slides/three.cps" 5000
    mkdir -p "$home/orders/12348/12348002.SLI"
    send_order 1 --no-compress "$home"/slides/{one,two,three}.cps
    cmp "$home/slides/one.cps" "$home/orders/12348/12348001.SLI" || fail "one differs"
    cmp "$home/slides/three.cps" "$home/orders/12348/12348003.SLI" || fail "three differs"
    [ ! -e "$home/orders/12348/12348.END" ] || fail "a trailer after a refused slide"
    contains '"two.cps" not sent'
    contains "2 files sent successfully as order number 12348"
    "$tozuk" history --json >"$home/history.json" || fail "no history"
    jq -e '.[0] | .order == "12348" and .files[0].arrived and (.files[1].arrived | not)
           and .files[2].arrived' "$home/history.json" >/dev/null ||
      fail "the history has $(jq -c '.[0] | [.order, (.files | map(.arrived))]' "$home/history.json")"
    # On a terminal of 50 columns each rewrite of the progress line stays
    # within them, a long file name shortened: no row is added per update.
    long="$home/slides/a-presentation-whose-name-is-far-too-long-for-a-narrow-terminal.cps"
    cp "$home/slides/one.cps" "$long"
    script -qec "stty cols 50; '$tozuk' send --no-preflight --no-compress --via modem '$long'" \
      /dev/null >"$home/terminal.txt" </dev/null || true
    grep -q "sent successfully" "$home/terminal.txt" || fail "the order on a terminal: $(cat "$home/terminal.txt")"
    widest=0
    while IFS= read -r row; do
      columns=$(printf '%s' "${row#$'\e[K'}" | LC_ALL=C.UTF-8 wc -m)
      [ "$columns" -gt "$widest" ] && widest=$columns
    done < <(tr '\r' '\n' <"$home/terminal.txt" | grep $'^\e\\[K')
    [ "$widest" -gt 20 ] && [ "$widest" -le 49 ] || fail "status lines of up to $widest columns on 50"
    # A host that is not there is a port that cannot be opened.
    stop_bureau
    send_order 1 --no-compress "$home/slides/one.cps"
    contains "The communications port cannot be opened"
    ;;
  tls)  # the same order over TLS; an untrusted certificate or another name is refused
    postscript "$home/slides/one.cps" 3000
    certs="$home/certs"
    mkdir -p "$certs"
    certificate() {  # certificate NAME SUBJECT-ALT-NAME|"" [self] [CN]: a key and certificate
      local name=$1 san=$2 extensions=()
      if [ -n "$san" ]; then
        echo "subjectAltName=$san" >"$certs/$name.ext"
        extensions=(-extfile "$certs/$name.ext")
      fi
      openssl req -new -newkey rsa:2048 -nodes -subj "/CN=${4:-$name}" -keyout "$certs/$name.key" \
        -out "$certs/$name.csr" 2>/dev/null
      if [ "${3:-}" = self ]; then
        openssl x509 -req -in "$certs/$name.csr" -signkey "$certs/$name.key" -days 2 \
          "${extensions[@]}" -out "$certs/$name.pem" 2>/dev/null
      else
        openssl x509 -req -in "$certs/$name.csr" -CA "$certs/ca.pem" -CAkey "$certs/ca.key" \
          -CAcreateserial -days 2 "${extensions[@]}" -out "$certs/$name.pem" 2>/dev/null
      fi
    }
    openssl req -x509 -newkey rsa:2048 -nodes -subj "/CN=Test Bureau CA" -days 2 \
      -keyout "$certs/ca.key" -out "$certs/ca.pem" 2>/dev/null
    certificate bureau "IP:127.0.0.1"
    certificate other "DNS:other.example"
    certificate rogue "IP:127.0.0.1" self
    certificate commonname "" ca localhost  # the host named only in the common name
    serve_tls() {  # serve_tls NAME [zukhost options]: over TLS with that certificate, the profile at it
      local name=$1
      shift
      serve_network --tls "$certs/$name.pem" "$certs/$name.key" "$@"
      use_port "$port"
      echo "CAFile=$certs/ca.pem" >>"$home/config/tozuk/host.ini"
    }
    # The host hangs up after the logout, as a host on the network does: no
    # failure, and never a signal.
    serve_tls bureau
    send_order 0 --no-compress "$home/slides/one.cps"
    cmp "$home/slides/one.cps" "$order/12345001.SLI" || fail "one differs"
    contains "1 file sent successfully as order number 12345"
    grep -q "logged out" "$home/zukhost.out" || fail "the host never logged the call out"
    rm -rf "${home:?}/orders"/*
    # A connection reset in the middle of a file: the order failed, told.
    head -c 60000 /dev/urandom >"$home/slides/big.cps"
    serve_tls bureau --reset-after 20000
    send_order 1 --no-compress "$home/slides/big.cps"
    contains "Summary of Transmission Session"
    contains "the connection was reset"
    grep -q "call: reset" "$home/zukhost.out" || fail "the bureau never reset the call"
    rm -rf "${home:?}/orders"/*
    for case in "rogue|not trusted" "other|not trusted" "commonname|not trusted"; do
      serve_tls "${case%%|*}"
      # The common name says localhost: dialled by that name.
      send_order 1 --no-compress --port "${port/127.0.0.1/localhost}" "$home/slides/one.cps"
      contains "The communications port cannot be opened"
      contains "${case#*|}"
      grep -qF "${case#*|}" "$home/err.txt" || fail "the reason is not on standard error"
      grep -q "handshake refused" "$home/zukhost.out" || fail "the bureau saw more than a handshake"
      [ -z "$(ls "$home/orders")" ] || fail "an order reached the bureau"
    done
    ;;
  noisy)  # 1 byte in 2000 corrupted both ways: nothing reported sent with other content
    for name in one two three; do postscript "$home/slides/$name.cps" 20000; done
    start_bureau --corrupt 0.0005 --speed 19200
    status=0
    "$tozuk" send --no-preflight --no-compress --via modem "$home"/slides/{one,two,three}.cps \
      >"$home/out.txt" 2>"$home/err.txt" </dev/null || status=$?
    contains "Summary of Transmission Session:"
    sent=0
    for file in one:001 two:002 three:003; do
      name=${file%:*}
      if grep -qF "\"$name.cps\" sent successfully" "$home/out.txt"; then
        cmp "$home/slides/$name.cps" "$order/12345${file#*:}.SLI" || fail "$name reported sent, differs"
        sent=$((sent + 1))
      fi
    done
    if [ "$sent" = 3 ]; then [ "$status" = 0 ] || fail "all sent, exit status $status"; fi
    if [ "$sent" != 3 ]; then [ "$status" = 1 ] || fail "$sent sent, exit status $status"; fi
    echo "$sent of 3 files arrived on the noisy line"
    ;;
  relayed)  # over a network link with a delay and a rate cap; the host closes after the logout
    head -c 40000 /dev/urandom >"$home/slides/one.cps"
    serve_network
    "$relay" "${port##*:}" 50 1000000 >"$home/relay.out" 2>&1 &
    for _ in $(seq 50); do grep -q '^tcp:' "$home/relay.out" && break; sleep 0.1; done
    use_port "$(head -n 1 "$home/relay.out")"
    # The processor time, not the wall time: the end of the connection must
    # end every wait, never spin on it.
    TIMEFORMAT=%U+%S
    { time send_order 0 --no-compress "$home/slides/one.cps"; } 2>"$home/cpu.txt"
    cmp "$home/slides/one.cps" "$order/12345001.SLI" || fail "one differs"
    contains "1 file sent successfully as order number 12345"
    ! grep -q "timed out" "$home/out.txt" || fail "the host's close after the logout told as a failure"
    awk '{ split($0, t, "+"); exit !(t[1] + t[2] < 2) }' "$home/cpu.txt" ||
      fail "the order took $(cat "$home/cpu.txt") s of processor time"
    ;;
  farend)  # over tcp to a receiver that is not the system's Kermit, which stops slide two
    postscript "$home/slides/one.cps" 3000
    head -c 30000 /dev/urandom >"$home/slides/two.cps"
    postscript "$home/slides/three.cps" 5000
    # The header is the batch's first file, slide two its third.
    for receiver in "--stream --stop 3:X" "--window 8 --stop 3:X" "--stream --stop 3:Z"; do
      stop_bureau
      rm -rf "$home/orders" "$home/config/tozuk/history.sqlite"*
      serve_network --kermit "$far_kermit $receiver"
      use_port "$port"
      send_order 1 --no-compress "$home"/slides/{one,two,three}.cps
      cmp "$home/slides/one.cps" "$order/12345001.SLI" || fail "$receiver: one differs"
      [ ! -e "$order/12345002.SLI" ] || fail "$receiver: the stopped slide was kept"
      [ ! -e "$order/12345.END" ] || fail "$receiver: a trailer after a stopped slide"
      contains '"two.cps" not sent'
      ! grep -qF '"two.cps" sent successfully' "$home/out.txt" || fail "$receiver: two reported sent"
      "$tozuk" history --json >"$home/history.json" || fail "no history"
      jq -e '.[0] | .files[0].arrived and (.files[1].arrived | not)' "$home/history.json" \
        >/dev/null || fail "$receiver: the history has $(jq -c '.[0].files | map(.arrived)' "$home/history.json")"
      # X stops the slide alone: the next arrives; Z stops the rest of the order.
      if [ "${receiver##*:}" = X ]; then
        cmp "$home/slides/three.cps" "$order/12345003.SLI" || fail "$receiver: three differs"
        contains "2 files sent successfully as order number 12345"
      else
        [ ! -e "$order/12345003.SLI" ] || fail "$receiver: a slide after the batch was stopped"
      fi
    done
    ;;
  *)
    fail "no scenario $scenario"
    ;;
esac
echo "$scenario ok"
