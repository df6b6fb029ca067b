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
# PATH gets the programs people run; the helpers lie where tozuk finds them.
[ "$(ls "$root/usr/bin" | tr '\n' ' ')" = "tozuk zukhost " ] || fail "/usr/bin: $(ls "$root/usr/bin")"
for program in tozukzip pkzip; do
  [ -x "$root/usr/lib/tozuk/$program" ] || fail "no $program in /usr/lib/tozuk"
done
pages="tozuk tozuk-send tozuk-config zukhost"
for file in share/applications/tozuk.desktop share/mime/packages/tozuk.xml \
  share/icons/hicolor/scalable/apps/tozuk.svg share/doc/tozuk/copyright \
  share/bash-completion/completions/tozuk \
  share/doc/tozuk-simulator/changelog.gz $(printf 'share/man/man1/%s.1.gz ' $pages); do
  [ -s "$root/usr/$file" ] || fail "no $file"
done
[ "$(stat -c %a "$root/etc/tozuk/host.ini")" = 600 ] || fail "host.ini is not its owner's only"
grep -q '^\[Host\]' "$root/etc/tozuk/host.ini" || fail "host.ini has no [Host]"
! grep -q '^Password=.' "$root/etc/tozuk/host.ini" || fail "a built-in password"
grep -q '^Exec=tozuk %f$' "$root/usr/share/applications/tozuk.desktop" || fail "Exec"
# The entry claims the program's own type, and offers it for the documents
# it converts; the package defines its own type alone.
grep -q '^MimeType=application/x-zukora-presentation;application/pdf;.*presentation;' \
  "$root/usr/share/applications/tozuk.desktop" ||
  fail "the entry's $(grep MimeType "$root/usr/share/applications/tozuk.desktop")"
[ "$(grep -c '<mime-type ' "$root/usr/share/mime/packages/tozuk.xml")" = 1 ] ||
  fail "the package defines $(grep '<mime-type ' "$root/usr/share/mime/packages/tozuk.xml")"
! grep -q 'image/x-eps' "$root/usr/share/applications/tozuk.desktop" || fail "the entry claims EPS"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/tozuk.desktop"
fi
zcat "$root/usr/share/man/man1/tozuk-send.1.gz" | grep -qF 'card\-stdin' || fail "man page"
# The manual pages render without warnings.
if command -v man >/dev/null; then
  for page in $pages; do
    warnings=$(MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null || true)
    [ -z "$warnings" ] || fail "$page.1: $warnings"
  done
fi
# The installed tozuk finds its helpers: a compressed order arrives as one
# archive. In a desktop session too no terminal window opens (an xterm on
# PATH would leave its mark), and --verbose shows what the archiver says.
home="$root/home"
mkdir -p "$home/config/tozuk" "$home/slides" "$home/out" "$home/tmp" "$home/bin"
printf '#!/bin/sh\ntouch "%s/xterm-ran"\n' "$home" >"$home/bin/xterm"
chmod +x "$home/bin/xterm"
printf '[Zukora ToZUK-Windows]\nShipTo=Jane Doe//Zukora Graphics/1 Main St.//Syracuse/NY/13088/315 555 0100\nBillInfo=ZUK/1234567\n' \
  >"$home/config/tozuk/TOZUK.INI"
printf '%%!PS\n' >"$home/slides/a.cps"
(cd "$home" && env -u WAYLAND_DISPLAY DISPLAY=:99 PATH="$home/bin:$PATH" HOME="$home" \
  XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
  XDG_STATE_HOME="$home/state" TMPDIR="$home/tmp" "$root/usr/bin/tozuk" send --no-preflight \
  --compress --verbose --via diskette --to out slides/a.cps \
  >/dev/null 2>"$home/err.txt") || fail "a compressed order: $(cat "$home/err.txt")"
[ ! -e "$home/xterm-ran" ] || fail "a terminal window opened for the archiver"
grep -q '^tozuk send: tozukzip: .*Compression' "$home/err.txt" || fail "no archiver lines: $(cat "$home/err.txt")"
listing=$(unzip -l "$home/out/TOZUK001.SLI" 2>&1 || true)
grep -q TOZUK001.CMP <<<"$listing" || fail "no archive from the installed helpers"
echo "install tree ok"
