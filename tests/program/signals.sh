#!/usr/bin/env bash
# tozuk send ended by a signal: SIGTERM and SIGHUP cancel as Ctrl+C does,
# ending what the order started and removing its directories; after a
# SIGKILL what it started ends with it, and the next start removes what
# it left.
set -euo pipefail
# shellcheck source=tests/program/checks.sh
source "$(dirname "$0")/checks.sh"
tozuk=$1
fresh_home slides out config/tozuk
direct_profile
for k in $(seq 8); do printf '%%!PS\n{ 1 pop } loop\n' >"slides/loop$k.cps"; done
head -c 120000000 /dev/urandom >slides/big.cps
printf '%%!PS\nshowpage\n' >slides/small.cps

# The children of PID named NAME, once there is one (at most 60 s).
children() {
  local parent=$1 name=$2 found=
  for _ in $(seq 1200); do
    found=$(pgrep -P "$parent" -x "$name" || true)
    [ -n "$found" ] && break
    sleep 0.05
  done
  echo "$found"
}
# True once none of the processes runs (a zombie has ended), at most 5 s:
# what ends with the program ends at once, what runs on runs for longer.
gone() {
  for _ in $(seq 100); do
    local running=0 pid
    for pid in "$@"; do
      [ -e "/proc/$pid" ] && [ "$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)" != Z ] && running=1
    done
    [ $running = 0 ] && return 0
    sleep 0.05
  done
  return 1
}
left() { find "$TMPDIR" "$XDG_CACHE_HOME" -maxdepth 2 -name "tozuk-$1-*" 2>/dev/null || true; }

# A preflight of files that never end.
for signal in TERM HUP KILL; do
  "$tozuk" send --via diskette --to out slides/loop*.cps >out.txt 2>err.txt </dev/null &
  sender=$!
  checks=$(children "$sender" gs)
  [ -n "$checks" ] || failed "$signal: no check started"
  kill -"$signal" "$sender"
  status=0
  wait "$sender" || status=$?
  case $signal in
    TERM) expected=143 ;;
    HUP) expected=129 ;;
    KILL) expected=137 ;;
  esac
  [ "$status" = "$expected" ] || failed "$signal during the preflight: exit status $status"
  # shellcheck disable=SC2086
  gone $checks || failed "$signal: Ghostscript runs on after the program"
  if [ $signal != KILL ]; then
    [ -z "$(left run)" ] || failed "$signal left $(left run)"
  fi
done
[ -n "$(left run)" ] || failed "KILL left no run directory to remove (the test sees nothing)"
expect 0 "the next order" "$tozuk" send --no-preflight --no-compress --via diskette --to out \
  --replace slides/small.cps
[ -z "$(left run)" ] || failed "the next start left $(left run)"

# A compression.
for signal in TERM KILL; do
  rm -rf out/*
  "$tozuk" send --no-preflight --compress --via diskette --to out slides/big.cps \
    >out.txt 2>err.txt </dev/null &
  sender=$!
  helper=$(children "$sender" tozukzip)
  archiver=$([ -n "$helper" ] && children "$helper" pkzip)
  [ -n "$archiver" ] || failed "$signal: the archiver never ran"
  kill -"$signal" "$sender"
  status=0
  wait "$sender" || status=$?
  [ "$status" = "$([ $signal = TERM ] && echo 143 || echo 137)" ] ||
    failed "$signal during the compression: exit status $status"
  # SIGTERM ends the program once its archivers have ended (what they
  # started is gone when it is); SIGKILL ends them as it ends.
  if [ $signal = TERM ]; then
    for pid in $helper $archiver; do
      [ ! -e "/proc/$pid" ] || [ "$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)" = Z ] ||
        failed "TERM: the program ended before its archiver $pid"
    done
  fi
  gone "$helper" "$archiver" || failed "$signal: tozukzip or pkzip runs on after the program"
  [ -z "$(ls out)" ] || failed "$signal: the order wrote $(ls out)"
  if [ $signal = TERM ]; then
    [ -z "$(left stage)" ] || failed "TERM left $(left stage)"
  fi
done
[ -n "$(left stage)" ] || failed "KILL left no staging directory to remove (the test sees nothing)"
expect 0 "the order after the kill" "$tozuk" send --no-preflight --no-compress --via diskette \
  --to out slides/small.cps
[ -z "$(left stage)" ] || failed "the next start left $(left stage)"

# The desktop program ends as its close box ends it: its place kept.
for signal in TERM HUP; do
  sed -i '/^MainWindow=/d' "$profile"
  XDG_RUNTIME_DIR="$home/run-$signal" QT_QPA_PLATFORM=offscreen "$tozuk" slides >desktop.out 2>&1 &
  desktop=$!
  mkdir -p -m 700 "$home/run-$signal"
  for _ in $(seq 600); do
    compgen -G "$home/run-$signal/tozuk-*/instance.socket" >/dev/null && break
    sleep 0.05
  done
  kill -"$signal" "$desktop"
  status=0
  wait "$desktop" || status=$?
  [ "$status" = 0 ] || failed "the desktop after $signal: exit status $status: $(cat desktop.out)"
  contains "$profile" "MainWindow=" "the desktop's place saved at $signal"
done

finish "signals"
