#!/usr/bin/env bash
# Today's documents sent by tozuk send into a directory: a PDF of pages of
# several sizes made by Ghostscript, an .odp and a .pptx that LibreOffice
# makes of it. Each arrives as PostScript of the document's pages, the
# customer's file unchanged; what cannot be converted is refused before
# anything is written, naming the file and what it needs.
set -euo pipefail
# shellcheck source=tests/program/checks.sh
source "$(dirname "$0")/checks.sh"
tozuk=$1
fresh_home slides out kept empty
export XDG_DATA_HOME="$home/data"
direct_profile
pages() {  # pages FILE: the pages Ghostscript renders of it
  gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox -f "$1" 2>&1 | grep -c '^%%BoundingBox'
}

gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -o slides/talk.pdf -c \
  '<< /PageSize [720 480] >> setpagedevice 72 72 200 100 rectfill showpage
   << /PageSize [720 540] >> setpagedevice 72 72 200 100 rectfill showpage
   << /PageSize [612 792] >> setpagedevice 72 72 200 100 rectfill showpage'
# The test's own LibreOffice keeps its cache and runtime files apart.
mkdir -m 700 office-run
office=(env XDG_CACHE_HOME="$home/office-cache" XDG_RUNTIME_DIR="$home/office-run" soffice --headless
  "-env:UserInstallation=file://$home/office")
"${office[@]}" --infilter=impress_pdf_import --convert-to odp --outdir slides slides/talk.pdf >/dev/null 2>&1
mv slides/talk.odp slides/deck.odp
"${office[@]}" --convert-to pptx --outdir slides slides/deck.odp >/dev/null 2>&1
[ -s slides/deck.pptx ] || failed "LibreOffice made no presentation (Debian package libreoffice-impress-nogui)"
sha256sum slides/talk.pdf slides/deck.odp slides/deck.pptx >before.txt

expect 0 "documents by directory" "$tozuk" send --no-compress --via diskette --to out \
  --keep-converted kept slides/talk.pdf slides/deck.odp slides/deck.pptx
sha256sum --quiet -c before.txt || failed "a customer's file changed"
k=1
for document in talk.pdf deck.odp deck.pptx; do
  sent="out/TOZUK00$k.SLI"
  head -c 4 "$sent" | grep -q '%!PS' || failed "$document did not arrive as PostScript"
  [ "$(pages "$sent")" = 3 ] || failed "$document arrived with $(pages "$sent") pages of 3"
  same "kept/$document.ps" "$sent" "the PostScript kept of $document"
  k=$((k + 1))
done
contains out/CUSTOMER.HDR "talk.pdf.ps" "the header's name of the PDF's PostScript"
# LibreOffice's files stay in its run's directory, gone with the run.
for place in "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"; do
  [ ! -e "$place/dconf" ] || failed "LibreOffice left $place/dconf"
done
# The history keeps the customer's document and what went for it.
"$tozuk" history show 1 >history.txt
contains history.txt "$home/slides/talk.pdf" "the history's record of the customer's document"
contains history.txt "sent as PostScript: $(stat -c %s kept/talk.pdf.ps) bytes" "what went"
"$tozuk" history show 1 --json >history.json
jq -e --arg size "$(stat -c %s kept/deck.pptx.ps)" --arg sha "$(sha256sum kept/deck.pptx.ps | cut -c1-64)" \
  '.files[2].sent.size == ($size | tonumber) and .files[2].sent.sha256 == $sha
   and .files[2].sha256 != $sha' history.json >/dev/null || failed "the history's JSON: $(cat history.json)"

# Pages of another shape than the slide's 3:2 are told, and the order goes;
# a mix without slides (prints) has no frame to warn of. --verbose tells
# each page's shape.
contains err.txt "warning: talk.pdf.ps: page 2 is 4:3: the slide will have borders" "the frame"
contains err.txt "warning: talk.pdf.ps: page 3 is 1.29:1" "the frame"
rm -f out/*
expect 0 "prints of a PDF" "$tozuk" send --no-compress --verbose --via diskette --to out \
  --mix prints=1 slides/talk.pdf
! grep -q "warning" err.txt || failed "prints were warned of: $(cat err.txt)"
contains err.txt "talk.pdf.ps: page 1 is 720 x 480 points, 3:2" "--verbose"

# Sent again, an unchanged document is converted again; a changed one is refused.
mkdir -p again
expect 0 "send --again" "$tozuk" send --no-compress --again 1 --to again
# The converter may date what it writes: the rest is the same.
same <(grep -av '^%%CreationDate' out/TOZUK001.SLI) <(grep -av '^%%CreationDate' again/TOZUK001.SLI) \
  "the PDF sent again"
cp slides/talk.pdf talk.pdf.kept
printf '%%comment\n' >>slides/talk.pdf
rm -rf again/*
expect 1 "send --again of a changed document" "$tozuk" send --no-compress --again 1 --to again
[ -z "$(ls again)" ] || failed "a changed document went: $(ls again)"
mv talk.pdf.kept slides/talk.pdf

# The preflight off, a document is still converted.
rm -f out/*
expect 0 "--no-preflight" "$tozuk" send --no-preflight --no-compress --via diskette --to out slides/talk.pdf
head -c 4 out/TOZUK001.SLI | grep -q '%!PS' || failed "--no-preflight sent the PDF unconverted"

# Without LibreOffice on PATH a presentation is refused, named with the
# package that converts it; nothing is written. A broken PDF names Ghostscript.
rm -f out/*
mkdir -p bin
ln -sf "$(command -v gs)" bin/gs
expect 1 "no LibreOffice" env PATH="$home/bin" "$tozuk" send --no-compress --via diskette --to out \
  slides/deck.odp slides/talk.pdf
contains err.txt "deck.odp: it is a presentation" "no LibreOffice"
contains err.txt "libreoffice-impress-nogui" "no LibreOffice"
[ -z "$(ls out)" ] || failed "a refused order wrote $(ls out)"
printf '%%PDF-1.4\nnothing\n' >slides/broken.pdf
expect 1 "a broken PDF" "$tozuk" send --no-compress --via diskette --to out slides/broken.pdf
contains err.txt "broken.pdf: it is damaged: no page of it could be read" "a broken PDF"
[ -z "$(ls out)" ] || failed "a refused order wrote $(ls out)"
expect 2 "--keep-converted without a directory" "$tozuk" send --no-compress --via diskette --to out \
  --keep-converted nowhere slides/talk.pdf
# A copy asked for replaces no file: the order stops before it goes.
rm -rf out/*
expect 1 "--keep-converted onto a file there" "$tozuk" send --no-compress --via diskette --to out \
  --keep-converted kept slides/talk.pdf
contains err.txt "kept/talk.pdf.ps exists, and --keep-converted replaces no file; nothing was sent" \
  "--keep-converted onto a file there"
[ -z "$(ls out)" ] || failed "an order stopped for its copy wrote $(ls out)"
# A conversion cut short by a full disk sends nothing, the preflight off
# too: $TMPDIR on a file system of 512 KB (of a mount namespace of the
# test's own) takes a fifth of 2,000 pages.
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -o slides/many.pdf -c \
  '/Helvetica findfont 40 scalefont setfont 1 1 2000 { 100 400 moveto 20 string cvs show showpage } for'
mkdir small
rm -f out/*
expect 1 "a full TMPDIR" unshare -rm sh -c 'mount -t tmpfs -o size=512k tmpfs "$1" &&
  TMPDIR="$1" exec "$2" send --no-preflight --no-compress --via diskette --to out slides/many.pdf' \
  sh "$home/small" "$tozuk"
contains err.txt "many.pdf: its PostScript was cut short" "a full TMPDIR"
[ -z "$(ls out)" ] || failed "a conversion cut short delivered $(ls out)"

# A long document tells its pages as it is converted, and the order's size
# as it will go; one of more pages than the check takes is refused before
# it is converted, with its count.
rm -f out/*
expect 0 "a long document" "$tozuk" send --verbose --no-preflight --no-compress --via diskette \
  --to out slides/many.pdf
contains err.txt "tozuk send: converting many.pdf, page 0 of 2000" "the conversion's progress"
contains err.txt "tozuk send: the order goes as " "the order's size"
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -o slides/endless.pdf -c '100001 { showpage } repeat'
rm -f out/*
expect 1 "too many pages" "$tozuk" send --no-preflight --no-compress --via diskette --to out \
  slides/endless.pdf
contains err.txt "endless.pdf: it has 100001 pages, more than the 100000 an order's check takes" \
  "too many pages"
rm slides/endless.pdf

# What cannot be converted is said as a customer understands it, with the
# converter's own line under --verbose.
: >slides/empty.pdf
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -sOwnerPassword=owner -sUserPassword=user \
  -o slides/locked.pdf -c showpage
expect 1 "an empty and a locked PDF" "$tozuk" send --verbose --no-preflight --no-compress \
  --via diskette --to out slides/empty.pdf slides/locked.pdf
contains err.txt "empty.pdf: it is empty" "an empty PDF"
contains err.txt "locked.pdf: it is protected by a password: open it and save it without one" \
  "a locked PDF"
contains err.txt "locked.pdf: Command Line Error: Incorrect password" "the converter's line"

# Killed during a presentation's conversion, tozuk leaves no LibreOffice
# running: every program of the conversion ends with it.
offices() {  # [SECONDS]: the LibreOffice programs of this test's conversions (that worked as long)
  local pid times
  for pid in $(pgrep -x soffice.bin || true); do
    grep -qaF "$home/tmp/" "/proc/$pid/cmdline" 2>/dev/null || continue
    # The processor time, fields 14 and 15 after the name in parentheses.
    times=$(sed 's/.*) //' "/proc/$pid/stat" 2>/dev/null | cut -d' ' -f12,13) || continue
    [ $(( ${times% *} + ${times#* } )) -ge $(( ${1:-0} * $(getconf CLK_TCK) )) ] && echo "$pid"
  done
  return 0
}
# 20,000 slides of text: half a minute's work for LibreOffice.
mkdir -p long/META-INF
printf 'application/vnd.oasis.opendocument.presentation' >long/mimetype
printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' \
  '<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">' \
  '<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.presentation"/>' \
  '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>' \
  '</manifest:manifest>' >long/META-INF/manifest.xml
{
  printf '%s' '<?xml version="1.0" encoding="UTF-8"?><office:document-content' \
    ' xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"' \
    ' xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"' \
    ' xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"' \
    ' xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2">' \
    '<office:body><office:presentation>'
  seq 20000 | sed 's|.*|<draw:page draw:name="p&"><draw:frame svg:x="2cm" svg:y="2cm" svg:width="20cm" svg:height="3cm"><draw:text-box><text:p>Slide & of a long talk</text:p></draw:text-box></draw:frame></draw:page>|'
  printf '%s' '</office:presentation></office:body></office:document-content>'
} >long/content.xml
(cd long && zip -q -X -0 ../slides/long.odp mimetype && zip -q -X -r ../slides/long.odp content.xml META-INF)
rm -f out/*
"$tozuk" send --no-compress --via diskette --to out slides/long.odp >/dev/null 2>&1 </dev/null &
sender=$!
# Killed once LibreOffice is at work on it (past its start and the first
# run that only makes its profile).
for _ in $(seq 600); do [ -n "$(offices 1)" ] && break; sleep 0.05; done
[ -n "$(offices 1)" ] || failed "LibreOffice never worked on the killed send's presentation"
kill -KILL "$sender"
wait "$sender" 2>/dev/null || true
for _ in $(seq 200); do [ -z "$(offices)" ] && break; sleep 0.05; done
if [ -n "$(offices)" ]; then
  failed "LibreOffice ran on after tozuk was killed: $(offices)"
  kill -KILL $(offices) 2>/dev/null || true
fi
[ -z "$(ls out)" ] || failed "the killed send delivered $(ls out)"

finish "documents"
