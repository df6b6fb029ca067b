#!/usr/bin/env bash
# The installed tree, as `cmake --install` lays it out for a package: the
# programs, the desktop files, the manual pages and host.ini (its owner's
# only), each where a Linux system looks for it.
set -euo pipefail
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
fail() { echo "FAIL: $*"; exit 1; }
for program in tozuk tozukzip pkzip zukhost; do
  [ -x "$root/usr/bin/$program" ] || fail "no $program"
done
for file in share/applications/tozuk.desktop share/mime/packages/tozuk.xml \
  share/icons/hicolor/scalable/apps/tozuk.svg share/man/man1/tozuk.1.gz \
  share/man/man1/tozuk-send.1.gz; do
  [ -s "$root/usr/$file" ] || fail "no $file"
done
[ "$(stat -c %a "$root/etc/tozuk/host.ini")" = 600 ] || fail "host.ini is not its owner's only"
grep -q '^\[Host\]' "$root/etc/tozuk/host.ini" || fail "host.ini has no [Host]"
! grep -q '^Password=.' "$root/etc/tozuk/host.ini" || fail "a built-in password"
grep -q '^Exec=tozuk %f$' "$root/usr/share/applications/tozuk.desktop" || fail "Exec"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/tozuk.desktop"
fi
zcat "$root/usr/share/man/man1/tozuk-send.1.gz" | grep -qF 'card\-stdin' || fail "man page"
# The manual pages render without warnings.
if command -v man >/dev/null; then
  for page in tozuk tozuk-send; do
    warnings=$(MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null || true)
    [ -z "$warnings" ] || fail "$page.1: $warnings"
  done
fi
echo "install tree ok"
