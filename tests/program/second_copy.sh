#!/usr/bin/env bash
# A second copy started while the desktop program runs: `tozuk send` takes
# the running copy's settings from memory, not the profile; a running copy
# that does not answer in time is told, and the profile serves.
set -euo pipefail
tozuk=$1
home=$(mktemp -d)
pid=
# A running copy ends as its user would end it (saving), waited for before
# its home goes.
trap '[ -z "$pid" ] || kill -CONT "$pid" 2>/dev/null; [ -z "$pid" ] || { kill "$pid"; wait "$pid"; } 2>/dev/null; rm -rf "$home"' EXIT
export XDG_CONFIG_HOME="$home/config" HOME="$home" LC_ALL=C QT_QPA_PLATFORM=offscreen \
  XDG_RUNTIME_DIR="$home/run" TOZUK_DRIVE_TYPES="$home/net=remote" XDG_DATA_HOME="$home/.local/share" \
  XDG_CACHE_HOME="$home/.cache" XDG_STATE_HOME="$home/.local/state"
mkdir -p "$home/config/tozuk" "$home/slides" "$home/net" "$home/run"
chmod 700 "$home/run"
profile="$home/config/tozuk/TOZUK.INI"
cat >"$profile" <<'INI'
[Zukora ToZUK-Windows]
ShipTo=Jane Doe//Zukora Graphics/1 Main St.//Syracuse/NY/13088/315 555 0100
BillInfo=ZUK/1234567
IDChars=QRS
INI
printf '%%!PS\nshowpage\n' >"$home/slides/a.cps"
fail() { echo "FAIL: $*"; exit 1; }

"$tozuk" "$home/slides" >"$home/desktop.out" 2>&1 &
pid=$!
for _ in $(seq 300); do compgen -G "$home/run/tozuk-*/instance.socket" >/dev/null && break; sleep 0.1; done
compgen -G "$home/run/tozuk-*/instance.socket" >/dev/null || fail "the desktop copy serves nothing"

# The profile changes behind the running copy's back; its memory still says QRS.
sed -i 's/^IDChars=QRS/IDChars=ZZZ/' "$profile"
status=0
"$tozuk" send --no-preflight --no-compress --via diskette --to "$home/net" "$home/slides/a.cps" \
  >"$home/out.txt" 2>&1 </dev/null || status=$?
[ "$status" = 0 ] || { cat "$home/out.txt"; fail "exit status $status"; }
[ -e "$home/net/QRSAA.HDR" ] || fail "named by the profile, not the running copy: $(ls "$home/net")"

# A running copy that is slow to answer is waited for: it answers once it
# goes on (held a second after the second copy asked, as a busy copy would).
rm -rf "${home:?}/net"/*
kill -STOP "$pid"
"$tozuk" send --no-preflight --no-compress --via diskette --to "$home/net" "$home/slides/a.cps" \
  >"$home/out.txt" 2>&1 </dev/null &
sender=$!
asking() {  # blocked in poll (the system calls 7 and 271 on x86-64)
  case $(cat "/proc/$sender/wchan" 2>/dev/null) in *poll*) return 0 ;; esac
  case $(cat "/proc/$sender/syscall" 2>/dev/null) in "7 "* | "271 "*) return 0 ;; esac
  return 1
}
for _ in $(seq 600); do asking && break; sleep 0.05; done
asking || fail "the second copy never asked"
sleep 1
kill -CONT "$pid"
wait "$sender" || { cat "$home/out.txt"; fail "beside a slow first copy"; }
[ -e "$home/net/QRSAA.HDR" ] || fail "a slow first copy was not waited for: $(ls "$home/net")"

# A running copy that is stopped cannot answer: the second goes on with the
# profile, and says so.
rm -rf "${home:?}/net"/*
kill -STOP "$pid"
status=0
"$tozuk" send --no-preflight --no-compress --via diskette --to "$home/net" "$home/slides/a.cps" \
  >"$home/out.txt" 2>&1 </dev/null || status=$?
kill -CONT "$pid"
[ "$status" = 0 ] || { cat "$home/out.txt"; fail "exit status $status with a silent first copy"; }
grep -q "does not answer; the settings are read from the profile" "$home/out.txt" ||
  { cat "$home/out.txt"; fail "no note"; }
compgen -G "$home/net/ZZZ*.HDR" >/dev/null || fail "not named by the profile: $(ls "$home/net")"

# Once it has ended, the next copy is first and reads the profile (the
# profile says ZZZ again).
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=
rm -rf "${home:?}/net"/*
sed -i 's/^IDChars=.*/IDChars=ZZZ/' "$profile"
"$tozuk" send --no-preflight --no-compress --via diskette --to "$home/net" "$home/slides/a.cps" >"$home/out.txt" 2>&1 </dev/null ||
  { cat "$home/out.txt"; fail "the copy after the first"; }
compgen -G "$home/net/ZZZ*.HDR" >/dev/null || fail "the profile was not read: $(ls "$home/net")"

# A first copy busy with something else (tozuk send waiting for the card on
# standard input) answers at once all the same.
sed -i 's|^BillInfo=.*|BillInfo=VISA|' "$profile"
printf '4111111111111111\n1230\n' >"$home/card.txt"
mkfifo "$home/card"
"$tozuk" send --no-preflight --no-compress --via diskette --to "$home/net" --replace --card-stdin "$home/slides/a.cps" \
  <"$home/card" >"$home/first.out" 2>&1 &
pid=$!
exec 3>"$home/card"  # the first copy now waits for the card
for _ in $(seq 300); do compgen -G "$home/run/tozuk-*/instance.socket" >/dev/null && break; sleep 0.1; done
mkdir -p "$home/other"
started=$SECONDS
"$tozuk" send --no-preflight --no-compress --via diskette --to "$home/other" --card-stdin "$home/slides/a.cps" \
  <"$home/card.txt" >"$home/out.txt" 2>&1 || { cat "$home/out.txt"; fail "beside a busy first copy"; }
[ $((SECONDS - started)) -lt 8 ] || fail "the busy first copy answered late"
cat "$home/card.txt" >&3
exec 3>&-
wait "$pid" || { cat "$home/first.out"; fail "the busy first copy"; }
pid=
echo "second copy ok"
