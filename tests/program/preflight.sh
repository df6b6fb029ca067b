#!/usr/bin/env bash
# tozuk send checks the files of an order before it goes: each named with its
# reason and the order refused, sent with --no-preflight; pages told with
# --verbose; without Ghostscript only the files' start is checked.
set -euo pipefail
# shellcheck source=tests/program/checks.sh
source "$(dirname "$0")/checks.sh"
tozuk=$1
fresh_home slides out config/tozuk
cat >"$profile" <<'INI'
[Zukora ToZUK-Windows]
ShipTo=Jane Doe//Zukora Graphics/1 Main St.//Syracuse/NY/13088/315 555 0100
BillInfo=ZUK/1234567
INI
printf '%%!PS-Adobe-3.0\n0 0 1 setrgbcolor 72 72 468 648 rectfill showpage\n' >slides/good.cps
head -c 4000 /dev/urandom >slides/random.cps
printf '%%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%%%EOF\n' \
  >slides/pdf.cps
printf '%%!PS\n72 72 moveto (page) show showpage\nnosuchoperator\n' >slides/error.cps
send() {  # STATUS WHAT [options and files]: an order into a fresh out/
  local status=$1 what=$2
  shift 2
  rm -rf out/*
  expect "$status" "$what" env ${path:+PATH="$path"} "$tozuk" send --no-compress --via diskette \
    --to out "$@"
}
path=

while IFS='|' read -r name reason; do
  send 1 "$name refused" "slides/$name"
  contains err.txt "$name: $reason" "$name named with its reason"
  contains err.txt "--no-preflight" "$name: the way to send anyway"
  [ -z "$(ls out)" ] || failed "$name: a refused order wrote $(ls out)"
  send 0 "$name with --no-preflight" --no-preflight "slides/$name"
done <<'CASES'
random.cps|it is not PostScript
pdf.cps|it is not PostScript
error.cps|Ghostscript: Error: /undefined in nosuchoperator
CASES

send 0 "a good file" --verbose slides/good.cps
contains err.txt "good.cps: 1 page, bounding box 71 71 540 720" "--verbose tells the pages"
same slides/good.cps out/TOZUK001.SLI "the good file delivered"
send 1 "a good and a bad file" slides/good.cps slides/random.cps
contains err.txt "random.cps" "the bad one named"
if grep -q "good.cps" err.txt; then failed "the good file named among the failures"; fi

# Without Ghostscript: the start alone.
path=/nonexistent
send 0 "without Ghostscript, a file that starts as PostScript" slides/error.cps
send 1 "without Ghostscript, a file that does not" slides/random.cps
finish "preflight"
