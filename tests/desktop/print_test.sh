#!/bin/sh
# Printing in the real program: File > Print Preview through the menu keys
# shows the document's pages (more ink than the preview of an empty
# document), Escape closes it, Ctrl+P with the print dialog's Print to File
# writes a PDF of the document in the user's home, named after it, and a long
# job shows its progress and can be cancelled.
#   sh print_test.sh TAVO DATA_DIR BIN_DIR
tavo=$1
data=$2
. "$(dirname "$0")/session.sh"
for tool in pdfinfo pdftoppm convert import; do
  command -v "$tool" >/dev/null || { echo "print test: $tool is not installed" >&2; exit 1; }
done
desktop_start
cp "$data/samples/sample.jpn" "$data/samples/sample.chn" "$data/samples/sample.map" "$work/"

# The share of dark pixels below the tool bar of a window's picture.
ink() {
  import -window "$1" "$work/shot.png"
  convert "$work/shot.png" -crop +0+60 +repage -colorspace gray -threshold 40% -negate \
    -format '%[fx:mean]' info:
}
preview_ink() {  # preview_ink MAIN_WINDOW PICTURE: opens, measures and closes the preview
  desktop_keys "$1" alt+f
  desktop_keys "$1" v
  p=$(desktop_window "Print Preview") || { fail "no Print Preview window"; return; }
  sleep 1
  ink "$p"
  cp "$work/shot.png" "$2"
  desktop_keys "$p" Escape
}

desktop_run "$tavo" "$work/sample.jpn"
w=$(desktop_window "sample.jpn") || exit 1
sleep 1
text_ink=$(preview_ink "$w" "${PRINT_TEST_SHOT:-$work/preview.png}")
sleep 0.5
xdotool search --onlyvisible --name "Print Preview" >/dev/null 2>&1 && fail "Escape left the preview open"

# The same preview of a new, empty document: only its page number.
desktop_keys "$w" ctrl+n
sleep 0.5
empty_ink=$(preview_ink "$w" "$work/empty-preview.png")
echo "preview ink: sample $text_ink, empty $empty_ink"
awk -v a="$text_ink" -v b="$empty_ink" 'BEGIN { exit !(a > 2 * b && a > 0) }' ||
  fail "the preview shows no more ink for the sample ($text_ink) than for an empty text ($empty_ink)"

# Back to the sample (Window menu would do; closing the new one is quicker).
desktop_keys "$w" alt+f
desktop_keys "$w" c
sleep 0.5
desktop_keys "$w" ctrl+p
d=$(desktop_window "Print") || fail "no print dialog"
sleep 0.5
desktop_keys "$d" Return
i=0
while [ ! -s "$HOME/sample.pdf" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
sleep 0.5
if [ -s "$HOME/sample.pdf" ]; then
  pages=$(pdfinfo "$HOME/sample.pdf" | sed -n 's/^Pages: *//p')
  [ "$pages" = 1 ] || fail "the printed PDF has $pages pages, not 1"
  pdftoppm -r 72 -gray -f 1 -l 1 "$HOME/sample.pdf" "$work/page"
  dark=$(convert "$work/page-1.pgm" -crop 200x90+20+20 +repage -format '%[fx:minima]' info:)
  awk -v v="$dark" 'BEGIN { exit !(v < 0.5) }' || fail "no glyph ink at the first lines of the PDF"
else
  fail "Print to File wrote no $HOME/sample.pdf ($(ls "$HOME"))"
fi

# A long job shows its progress, and Cancel (Escape) ends it without a PDF.
awk 'BEGIN { for (i = 0; i < 60000; i++) printf "line %d of a long text to print\r\n", i }' \
  >"$work/long.jpn"
desktop_keys "$w" ctrl+o
o=$(desktop_window "Open") || fail "no Open dialog"
sleep 0.5
desktop_type "$o" "$work/long.jpn"
desktop_keys "$o" Return
l=$(desktop_window "long.jpn") || fail "long.jpn did not open"
desktop_keys "$w" ctrl+p
d=$(desktop_window "Print") || fail "no print dialog for long.jpn"
sleep 0.5
desktop_keys "$d" Return
if g=$(desktop_window "Printing"); then
  desktop_keys "$g" Escape
  i=0
  while xdotool search --onlyvisible --name "^Printing$" >/dev/null 2>&1 && [ $i -lt 100 ]; do
    sleep 0.1; i=$((i + 1))
  done
  sleep 0.5
  [ -e "$HOME/long.pdf" ] && fail "a cancelled job left $HOME/long.pdf"
else
  fail "no Printing progress for a job of about a thousand pages"
fi

[ "$failures" -eq 0 ] || { cat "$work/program.err" >&2; exit 1; }
echo "printing: all checks passed"
