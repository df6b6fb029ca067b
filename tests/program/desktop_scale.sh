#!/usr/bin/env bash
# The desktop program on a screen of 1600x1000 at twice the scale
# (QT_SCALE_FACTOR=2): a window last closed at scale 1 as large as that
# screen reopens within it, frame and title bar included.
set -euo pipefail
if [ -z "${TOZUK_VIRTUAL_SESSION:-}" ]; then
  TOZUK_SCREEN_SIZE=1600x1000 exec "$(dirname "$0")/../support/virtual_session.sh" "$0" "$@"
fi
# shellcheck source=tests/program/checks.sh
source "$(dirname "$0")/checks.sh"
tozuk=$1
display=$DISPLAY
fresh_home slides config/tozuk
export DISPLAY=$display  # the session's, which a fresh home forgets
printf '%%!PS\nshowpage\n' >slides/a.cps
direct_profile
printf 'MainWindow=120,90,1400,880\n' >>"$profile"

QT_SCALE_FACTOR=2 "$tozuk" "$home/slides" >/dev/null 2>&1 &
program=$!
main=$(xdotool search --sync --onlyvisible --name "ToZUK-Windows" | head -1)
# The window manager's frame arrives with the window: waited for, within a bound.
extents=
for _ in $(seq 100); do
  extents=$(xprop -id "$main" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p')
  [ -n "$extents" ] && break
  sleep 0.1
done
IFS=', ' read -r left right top bottom <<<"${extents:-0, 0, 0, 0}"
eval "$(xdotool getwindowgeometry --shell "$main")"
[ $((X - left)) -ge 0 ] && [ $((Y - top)) -ge 0 ] ||
  failed "the window's frame starts at $((X - left)),$((Y - top)), off the screen"
[ $((X + WIDTH + right)) -le 1600 ] && [ $((Y + HEIGHT + bottom)) -le 1000 ] ||
  failed "the window ends at $((X + WIDTH + right)),$((Y + HEIGHT + bottom)), beyond 1600x1000"
kill "$program"
wait "$program" 2>/dev/null || true
finish "desktop at twice the scale"
