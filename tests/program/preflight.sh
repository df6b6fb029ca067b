#!/usr/bin/env bash
# tozuk send checks the files of an order before it goes: each named with its
# reason and the order refused, sent with --no-preflight; pages told with
# --verbose; without Ghostscript only the files' start is checked.
set -euo pipefail
# shellcheck source=tests/program/checks.sh
source "$(dirname "$0")/checks.sh"
tozuk=$1
fresh_home slides out config/tozuk
direct_profile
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

# A 40-page file as ps2write (and so pdf2ps) writes it, whole and cut short
# at several points: only the whole one goes.
for k in $(seq 40); do
  printf '/Helvetica findfont 40 scalefont setfont 72 400 moveto (Slide %d) show\n' "$k"
  printf '0 0 1 setrgbcolor 72 72 %d 100 rectfill showpage\n' $((100 + k * 5))
done >pages.ps
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -sOutputFile=pages.pdf pages.ps
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ps2write -sOutputFile=slides/whole.cps pages.pdf
send 0 "the whole ps2write file" --verbose slides/whole.cps
contains err.txt "whole.cps: 40 pages" "the whole file's pages"
size=$(stat -c %s slides/whole.cps)
for percent in 20 50 80 95 99; do
  head -c $((size * percent / 100)) slides/whole.cps >"slides/cut$percent.cps"
  send 1 "the file cut at $percent%" "slides/cut$percent.cps"
  [ -z "$(ls out)" ] || failed "the file cut at $percent% was sent"
done
contains err.txt "cut99.cps: it is cut short: it has 40 pages and ends after" "the cut named"

# A name that is not UTF-8 is checked as any other.
cp slides/good.cps slides/$'R\xe9sum\xe9.cps'
send 0 "a name that is not UTF-8" --verbose slides/$'R\xe9sum\xe9.cps'
contains err.txt ": 1 page, bounding box" "the file of that name rendered"

# Without Ghostscript: the start alone.
path=/nonexistent
send 0 "without Ghostscript, a file that starts as PostScript" slides/error.cps
send 1 "without Ghostscript, a file that does not" slides/random.cps
finish "preflight"
