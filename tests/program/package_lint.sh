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
# The manual pages read as text have no empty item in a list (", ,").
dpkg-deb -x "$work"/tozuk_*.deb "$work/root"
for page in "$work"/root/usr/share/man/man1/*.1.gz; do
  text=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
  grep -nE ',[[:space:]]+,' <<<"$text" && fail "$(basename "$page") reads with an empty item above"
done
echo "packages ok"
