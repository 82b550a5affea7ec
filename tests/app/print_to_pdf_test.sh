#!/bin/sh
# tavo --print-to FILE.pdf on the offscreen platform: the pages of the PDF
# (pdfinfo), dark glyph pixels where the first lines stand on page 1
# (pdftoppm), and the exit codes and messages of a document that cannot be
# opened, of output that cannot be written and of wrong switches.
#   sh print_to_pdf_test.sh TAVO SAMPLE.jpn
set -eu
tavo=$1
sample=$2
for tool in pdfinfo pdftoppm convert; do
  command -v "$tool" >/dev/null || { echo "print test: $tool is not installed" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/runtime" && chmod 700 "$work/runtime"
export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export XDG_RUNTIME_DIR="$work/runtime" LC_ALL=C.UTF-8
unset QT_QPA_PLATFORM DISPLAY WAYLAND_DISPLAY  # printing needs no display
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

numbered() {  # numbered COUNT FILE: "line 0" .. one a line
  i=0
  : >"$2"
  while [ "$i" -lt "$1" ]; do printf 'line %d\r\n' "$i" >>"$2"; i=$((i + 1)); done
}
pages() { pdfinfo "$1" | sed -n 's/^Pages: *//p'; }
# darkest COLUMN ROW WIDTH HEIGHT: the darkest grey (0 black .. 1 white) of a
# part of page 1 rendered at 72 dpi (one pixel a point).
darkest() { convert "$work/page-1.pgm" -crop "$3x$4+$1+$2" +repage -format '%[fx:minima]' info:; }
is_dark() { awk -v v="$1" 'BEGIN { exit !(v < 0.5) }'; }

# A4 with margins under an inch holds 59 to 68 lines a page: 10 lines make
# one page, 100 two and 130 three.
for case in "10 1" "100 2" "130 3"; do
  set -- $case
  numbered "$1" "$work/n$1.jpn"
  if "$tavo" --print-to "$work/n$1.pdf" "$work/n$1.jpn" 2>"$work/err"; then
    [ "$(pages "$work/n$1.pdf")" = "$2" ] || fail "$1 lines: $(pages "$work/n$1.pdf") pages, not $2"
    pdfinfo "$work/n$1.pdf" | grep -q 'Page size:.*(A4)' || fail "$1 lines: not A4"
  else
    fail "$1 lines: exit $? ($(cat "$work/err"))"
  fi
done

# The paper follows the user's LC_PAPER: Letter for en_US (a locale compiled
# here from the locales package's sources).
mkdir -p "$work/locale"
if localedef -i en_US -f UTF-8 "$work/locale/en_US.UTF-8" >/dev/null 2>&1; then
  env -u LC_ALL LANG=C.UTF-8 LOCPATH="$work/locale" LC_PAPER=en_US.UTF-8 \
    "$tavo" --print-to "$work/letter.pdf" "$work/n10.jpn" \
    2>/dev/null || fail "en_US paper: exit $?"
  pdfinfo "$work/letter.pdf" | grep -q 'Page size:.*(letter)' ||
    fail "en_US paper: $(pdfinfo "$work/letter.pdf" | grep 'Page size')"
else
  fail "cannot compile the en_US locale (localedef, package locales)"
fi

# Page 1 of the sample: its first line (Japanese) within the first inch and
# a half, ink in the left part of that band, none far right of the short
# first line, and none in the lower half (18 lines, then the number).
"$tavo" --print-to "$work/sample.pdf" "$sample" 2>"$work/err" || fail "sample: $(cat "$work/err")"
pdftoppm -r 72 -gray -f 1 -l 1 "$work/sample.pdf" "$work/page"
is_dark "$(darkest 20 20 200 90)" || fail "sample: no glyph ink where the first line stands"
is_dark "$(darkest 480 20 100 40)" && fail "sample: ink right of the first line"
is_dark "$(darkest 0 430 595 350)" && fail "sample: ink in the lower half of page 1"
numbered 10 "$work/ten.jpn"
"$tavo" --print-to "$work/ten.pdf" "$work/ten.jpn" 2>/dev/null
pdftoppm -r 72 -gray -f 1 -l 1 "$work/ten.pdf" "$work/page"
is_dark "$(darkest 20 20 150 60)" || fail "ten lines: no ink at the first lines"
is_dark "$(darkest 20 800 150 42)" || fail "ten lines: no page number at the foot"

# Failures: exit 1 with a message and no output file; wrong switches exit 2.
expect_exit() {  # expect_exit CODE WHAT ARGS...
  code=$1 what=$2
  shift 2
  set +e
  "$tavo" "$@" >"$work/out" 2>"$work/err"
  got=$?
  set -e
  [ "$got" = "$code" ] || fail "$what: exit $got, not $code"
  [ -s "$work/err" ] || fail "$what: no message on stderr"
}
expect_exit 1 "missing document" --print-to "$work/missing.pdf" "$work/nothing-here.jpn"
[ -e "$work/missing.pdf" ] && fail "missing document: a PDF was written"
cp "$work/ten.pdf" "$work/kept.pdf"
expect_exit 1 "missing document over an older PDF" --print-to "$work/kept.pdf" "$work/nothing.jpn"
cmp -s "$work/ten.pdf" "$work/kept.pdf" || fail "a failed job changed the older PDF"
ls "$work" | grep -q 'kept.pdf.' && fail "a failed job left a partial file"
# A new PDF gets the permissions of any new file (umask 022: rw-r--r--).
(umask 022 && "$tavo" --print-to "$work/mode.pdf" "$work/ten.jpn" 2>/dev/null)
[ "$(stat -c %a "$work/mode.pdf")" = 644 ] || fail "a new PDF has mode $(stat -c %a "$work/mode.pdf")"
expect_exit 1 "unwritable output" --print-to "$work/no-such-folder/out.pdf" "$work/ten.jpn"
expect_exit 2 "--print-to without FILE" --print-to "$work/x.pdf"
expect_exit 2 "--print without FILE" --print
"$tavo" --help | grep -q -- '--print-to PRINTER FILE' || fail "--help does not list --print-to"
"$tavo" --help | grep -q -- '--print FILE' || fail "--help does not list --print"

[ "$failures" -eq 0 ] || exit 1
echo "print to PDF: all checks passed"
