#!/usr/bin/env bash
# The Debian packages of the build, as cpack makes them, pass lintian without
# an error or a warning, and each holds its own programs.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >/dev/null
for package in tozuk tozuk-simulator; do
  [ -f "$work/${package}_"*.deb ] || fail "no $package package"
done
report=$(lintian --fail-on error,warning --tag-display-limit 0 "$work"/*.deb 2>&1) ||
  fail "lintian: $report"
grep -E '^[EW]:' <<<"$report" && fail "lintian reports the lines above"
contents=$(dpkg-deb -c "$work"/tozuk_*.deb)
grep -q ' ./usr/lib/tozuk/pkzip$' <<<"$contents" || fail "no archiver"
grep -q 'zukhost' <<<"$contents" && fail "the simulator is in tozuk"
dpkg-deb -f "$work"/tozuk-simulator_*.deb Depends | grep -q ckermit || fail "no ckermit"
# The icon for today's screens beside the small one: drawn, not 32 pixels
# made large.
for size in scalable 32x32; do
  grep -q " ./usr/share/icons/hicolor/$size/apps/tozuk.svg$" <<<"$contents" || fail "no $size icon"
done
svg=$(dpkg-deb --fsys-tarfile "$work"/tozuk_*.deb | tar -xO ./usr/share/icons/hicolor/scalable/apps/tozuk.svg)
grep -q 'viewBox="0 0 256 256"' <<<"$svg" || fail "the scalable icon is not drawn for large sizes"
# The printer queue's backend, as CUPS runs it as root: root's, mode 0700.
grep -qE '^-rwx------ root/root .* \./usr/lib/cups/backend/tozuk$' <<<"$contents" ||
  fail "no CUPS backend of mode 0700"
# A Wayland desktop without X opens the window natively.
dpkg-deb -f "$work"/tozuk_*.deb Depends | grep -q qt6-wayland || fail "no qt6-wayland"
# The manual pages read as text have no empty item in a list (", ,").
dpkg-deb -x "$work"/tozuk_*.deb "$work/root"
for page in "$work"/root/usr/share/man/man1/*.1.gz; do
  text=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
  grep -nE ',[[:space:]]+,' <<<"$text" && fail "$(basename "$page") reads with an empty item above"
done
echo "packages ok"
