# Scrolling in the real program: a 2,000-line file whose first line is 400
# bytes long. Page Down, Ctrl+End, Down past the bottom row and End on the
# long line each show another picture; Ctrl+Home, Up and Home bring back the
# picture of the opened file, pixel for pixel but for the blinking caret bar:
# the pixels moved and the strips drawn again add up to what the text shows.
#   sh scroll_test.sh TAVO DATA_DIR BIN_DIR
tavo=$1
. "$(dirname "$0")/session.sh"
desktop_start
command -v compare >/dev/null || { echo "scroll: compare (imagemagick) is not installed" >&2; exit 1; }

awk 'BEGIN {
  s = "long line:"
  while (length(s) < 390) s = s sprintf(" col%05d", length(s) + 1)
  printf "%s <END>\r\n", s
  for (i = 2; i <= 2000; i++) printf "line %d of the long file\r\n", i
}' >"$work/long.jpn"
desktop_run "$tavo" "$work/long.jpn"
main=$(desktop_window "long.jpn")
sleep 0.5

# The number of pixels in which two screenshots differ.
differ() { compare -metric AE "$1" "$2" null: 2>&1 | sed 's/[^0-9].*//'; }
# The caret bar is 2 x 16 pixels, shown or not at either moment.
caret=64

shots=${DESKTOP_SHOTS:-$work/shots}
# The screenshot NAME once the screen has settled: two in a row that differ
# in no more than the caret bar (a busy machine may paint late).
settled() {
  shot "$1"
  i=0
  while [ $i -lt 20 ]; do
    sleep 0.3
    desktop_shot "$work/next.png"
    n=$(differ "$shots/$1.png" "$work/next.png")
    mv "$work/next.png" "$shots/$1.png"
    [ "$n" -le $caret ] && return 0
    i=$((i + 1))
  done
}
same() {
  n=$(differ "$shots/opened.png" "$shots/$1.png")
  [ "$n" -le $caret ] || fail "$2: $n pixels differ from the opened file"
}
changed() {
  n=$(differ "$shots/$3.png" "$shots/$1.png")
  [ "$n" -gt 2000 ] || fail "$2 shows the same picture as before ($n pixels differ)"
}

settled opened
desktop_keys "$main" Next
settled page
changed page "Page Down" opened
desktop_keys "$main" Next Next ctrl+End
settled end
changed end "Ctrl+End" page
desktop_keys "$main" ctrl+Home
settled home
same home "Ctrl+End then Ctrl+Home"
# Line by line past the bottom row and back: each step moves the pixels by
# one line and draws one strip.
for i in $(seq 25); do xdotool key Down; done
settled down
changed down "Down past the bottom row" home
for i in $(seq 25); do xdotool key Up; done
settled up
same up "Down and Up, line by line"
desktop_keys "$main" End
settled right
changed right "End on the long line" opened
desktop_keys "$main" Home
settled left
same left "End then Home on the long line"
[ $failures -eq 0 ] || { cat "$work/program.err" >&2; exit 1; }
echo "scroll: ok"
