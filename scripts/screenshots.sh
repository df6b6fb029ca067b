#!/usr/bin/env bash
# Takes the README's screenshots from the real program in a virtual display:
# the main window over a directory of sample slides, the preview, the About box,
# Communications Setup, a modem order to the bureau simulator and the order
# history it ends in.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
need=(xvfb openbox xdotool imagemagick)
missing=()
for package in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  "${sudo[@]}" apt-get install -y -q "${missing[@]}"
fi
"$root/scripts/build.sh" run >/dev/null

work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/slides" "$work/home" "$work/config/tozuk"
cat >"$work/config/tozuk/TOZUK.INI" <<'INI'
[Zukora ToZUK-Windows]
LOC000=Zukora Demo Center/555 0100
LOC001=Syracuse Office/555 0200
SD=Zukora Demo Center
INI
day=3
kickoff="Sales Kickoff for the regional teams of the northern division"
for name in "Annual Report 2026" "Board Meeting Q4" "Product Launch" "$kickoff" \
            "Training Day 1" "Training Day 2"; do
  day=$((day + 1))
  # A slide of real PostScript (the preflight renders it) with a photograph
  # of noise as hexadecimal image data, about its size.
  rows=$(((60000 * (day - 3) + 7000) / 200))
  {
    printf '%%!PS-Adobe-3.0\n%%%%Title: %s\n0.%s 0.5 0.8 sethsbcolor 0 0 612 792 rectfill\n' "$name" "$day"
    printf '1 setgray /Helvetica-Bold findfont 44 scalefont setfont 60 560 moveto (%s) show\n' "$name"
    printf '0.2 setgray 60 200 492 300 rectfill gsave 90 230 translate 432 240 scale\n'
    printf '/row 100 string def 100 %d 8 [100 0 0 -%d 0 %d] {currentfile row readhexstring pop} image\n' \
      "$rows" "$rows" "$rows"
    head -c $((rows * 100)) /dev/urandom | od -An -v -tx1 | tr -d ' \n' | fold -w 200
    printf '\ngrestore showpage\n'
  } >"$work/slides/$name.cps"
  touch -d "2026-12-0$day 10:00" "$work/slides/$name.cps"
done

export DISPLAY=:77 HOME="$work/home" XDG_CONFIG_HOME="$work/config" LC_ALL=C
Xvfb "$DISPLAY" -screen 0 1920x1200x24 >/dev/null 2>&1 &
sleep 1
openbox >/dev/null 2>&1 &
"$root/build/run/bin/tozuk" "$work/slides" >/dev/null 2>&1 &
sleep 2
main=$(xdotool search --sync --name "ToZUK-Windows 1.10" | head -1)
xdotool windowactivate --sync "$main"
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove $((X + 80)) $((Y + 55)) click 1 keydown ctrl \
        mousemove $((X + 80)) $((Y + 87)) click 1 keyup ctrl mousemove 1000 700
sleep 0.5
mkdir -p "$root/docs/screenshots"
import -frame -window "$main" "$root/docs/screenshots/main-window.png"
# shot TITLE FILE [KEY]: the window of that title once it is drawn, then the
# key that closes it.
shot() {
  local window
  window=$(xdotool search --sync --name "$1" | head -1)
  sleep 1.5
  import -frame -window "$window" "$root/docs/screenshots/$2"
  [ -z "${3:-}" ] || xdotool key "$3"
  sleep 0.5
}
xdotool windowactivate --sync "$main" key alt+v
sleep 0.3
xdotool key p
shot "Preview" preview.png Escape
xdotool windowactivate --sync "$main" key F1
shot "About ToZUK" about-box.png Escape
xdotool windowactivate --sync "$main" key alt+s
sleep 0.3
xdotool key Return
shot "Communications Setup" communications-setup.png Escape
kill "$(pgrep -f "$root/build/run/bin/tozuk $work/slides")"
gone() { while xdotool search --name "ToZUK-Windows 1.10" >/dev/null 2>&1; do sleep 0.2; done; }
gone

# On a screen scaled twice: the main window opened on one presentation (it
# is selected) and its preview.
QT_SCALE_FACTOR=2 "$root/build/run/bin/tozuk" "$work/slides/Board Meeting Q4.cps" >/dev/null 2>&1 &
main=$(xdotool search --sync --name "ToZUK-Windows 1.10" | head -1)
xdotool windowactivate --sync "$main"
shot "ToZUK-Windows 1.10" main-window-2x.png
xdotool windowactivate --sync "$main" key alt+v
sleep 0.3
xdotool key p
shot "Preview" preview-2x.png Escape
kill "$(pgrep -f "$root/build/run/bin/tozuk $work/slides")"
gone

# A modem order against the bureau simulator, as the demo makes it: the Send
# Status window while a file goes, then the Transmission Summary.
"$root/scripts/modem_profile.sh" "$work/modem-config/tozuk" "$work/modem" 19200 DEMO ZUK
"$root/build/run/bin/zukhost" --link "$work/modem" --orders "$work/orders" >"$work/zukhost.log" 2>&1 &
sleep 0.5
# Earlier orders for the history: one delivered into a directory, one refused.
mkdir -p "$work/out"
for attempt in 1 2; do
  XDG_CONFIG_HOME="$work/modem-config" "$root/build/run/bin/tozuk" send --no-compress --via diskette \
    --to "$work/out" --mix prints=2 "$work/slides/Board Meeting Q4.cps" \
    "$work/slides/$kickoff.cps" >/dev/null 2>&1 </dev/null || true
done
XDG_CONFIG_HOME="$work/modem-config" "$root/build/run/bin/tozuk" "$work/slides" >/dev/null 2>&1 &
sleep 2
main=$(xdotool search --sync --name "ToZUK-Windows 1.10" | head -1)
xdotool windowactivate --sync "$main"
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove $((X + 80)) $((Y + 87)) click 1 mousemove 1000 700 key alt+m
xdotool search --sync --name "Zukora Mix Instructions" >/dev/null
sleep 0.5
xdotool key ctrl+a type 2
xdotool key Return
sleep 0.5
xdotool windowactivate --sync "$main" key Return
status=$(xdotool search --sync --name "Send Status" | head -1)
for _ in $(seq 240); do grep -q "server: started" "$work/zukhost.log" && break; sleep 0.5; done
sleep 8
import -frame -window "$status" "$root/docs/screenshots/send-status.png"
shot "Transmission Summary" transmission-summary.png Return
xdotool windowactivate --sync "$main" key alt+f
sleep 0.3
xdotool key h
shot "Order History" order-history.png Escape
echo "screenshots in docs/screenshots/"
