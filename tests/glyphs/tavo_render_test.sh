#!/usr/bin/env bash
# Runs tavo-render as a user would: image sizes on screen and paper, lines,
# codings, colours, output formats, and its errors and exit codes.
set -u
render=$1
data=$2
. "$(dirname "$0")/../support/script_support.sh"
run() { "$render" --data "$data" "$@"; }
# "W H" of a plain PBM.
size() { sed -n 2p "$1"; }
# The pixel rows of a plain PBM, one string per row.
rows() { tail -n +3 "$1" | tr -d '\n' | fold -w "$(size "$1" | cut -d' ' -f1)"; }

# Sizes: 8 or 16 pixels a character and 22 a line on the screen; 12 or 24
# and 28 on paper. A final line feed ends the last line; CR LF is one break.
check_size() {  # expected-size description args...
  local want=$1 what=$2; shift 2
  run "$@" "$work/out.pbm" || { fail "$what: exit $?"; return; }
  [ "$(size "$work/out.pbm")" = "$want" ] || fail "$what: size $(size "$work/out.pbm"), want $want"
}
check_size "8 22" "one letter" --text A
check_size "16 22" "one kanji" --text 亜
check_size "32 22" "letter, kanji, letter" --text "A亜B"
check_size "48 28" "paper: letter, space, kanji" --printer --text "A 亜"
printf 'ab\ncdef\n' > "$work/two"
check_size "32 44" "two lines" "$work/two"
printf 'ab\r\ncd\r\n\r\nx' > "$work/crlf"
check_size "16 88" "CR LF lines with an empty one" "$work/crlf"
run --printer "$work/two" "$work/p.pbm" && [ "$(size "$work/p.pbm")" = "48 56" ] \
  || fail "two lines on paper: $(size "$work/p.pbm")"

# The glyph rows: 3 rows of paper above and below each screen character.
run --text "A" "$work/a.pbm"
mapfile -t a < <(rows "$work/a.pbm")
[ "${a[0]}${a[1]}${a[2]}${a[19]}${a[20]}${a[21]}" = "$(printf '0%.0s' {1..48})" ] \
  || fail "rows 0-2 and 19-21 of a screen cell are not paper"
printf '%s' "${a[@]:3:16}" | grep -q 1 || fail "the letter A has no ink"

# Codings: the same text from EUC-JP, Shift JIS and UTF-16 paints the same image.
printf '日本語 text\n' > "$work/u8"
run "$work/u8" "$work/u8.pbm"
iconv -f utf-8 -t euc-jp "$work/u8" > "$work/euc"
run --coding euc-jp "$work/euc" "$work/euc.pbm"
cmp -s "$work/u8.pbm" "$work/euc.pbm" || fail "EUC-JP input paints differently"
iconv -f utf-8 -t shift_jis "$work/u8" > "$work/sjis"
run --coding 2 "$work/sjis" "$work/sjis.pbm"
cmp -s "$work/u8.pbm" "$work/sjis.pbm" || fail "Shift JIS input paints differently"
{ printf '\xff\xfe'; iconv -f utf-8 -t utf-16le "$work/u8"; } > "$work/u16"
run --coding utf-16le "$work/u16" "$work/u16.pbm"
cmp -s "$work/u8.pbm" "$work/u16.pbm" || fail "UTF-16 input paints differently"
run - "$work/stdin.pbm" < "$work/u8"
cmp -s "$work/u8.pbm" "$work/stdin.pbm" || fail "standard input paints differently"

# Colours: white on black is the inverse image; PNG is written otherwise.
run --ink FFFFFF --paper 000000 "$work/u8" "$work/inv.pbm"
[ "$(rows "$work/u8.pbm" | tr 01 10)" = "$(rows "$work/inv.pbm")" ] || fail "--ink/--paper not inverse"
run --ink ff0000 "$work/u8" "$work/out.png" || fail "PNG output"
[ "$(head -c 8 "$work/out.png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] \
  || fail "OUTPUT without .pbm is not a PNG"
run --text "x" - > "$work/stdout.png" && [ "$(head -c 4 "$work/stdout.png" | tail -c 3)" = "PNG" ] \
  || fail "PNG to standard output"

# Exit codes: 0 help, 2 usage, 1 failure, with a message.
"$render" --help > /dev/null; [ $? -eq 0 ] || fail "--help"
expect() {  # code description args...
  local code=$1 what=$2; shift 2
  "$render" "$@" > /dev/null 2> "$work/err"
  local got=$?
  [ $got -eq "$code" ] || fail "$what: exit $got, want $code"
  [ "$code" -eq 0 ] || [ -s "$work/err" ] || fail "$what: no message"
}
expect 2 "no arguments"
expect 2 "only INPUT" --data "$data" "$work/u8"
expect 2 "--text and INPUT" --data "$data" --text a "$work/u8" "$work/o.pbm"
expect 2 "bad colour" --data "$data" --ink 12345 --text a "$work/o.pbm"
expect 2 "unknown coding" --data "$data" --coding ebcdic --text a "$work/o.pbm"
expect 2 "unknown option" --data "$data" --frobnicate --text a "$work/o.pbm"
expect 1 "unreadable input" --data "$data" "$work/does-not-exist" "$work/o.pbm"
grep -q does-not-exist "$work/err" || fail "unreadable input not named"
# An input that opens but cannot be read (every read fails with EIO).
expect 1 "input with a read error" --data "$data" /proc/self/mem "$work/o.pbm"
expect 1 "unwritable output" --data "$data" --text a "$work/no/such/dir/o.pbm"
expect 1 "no data" --data "$work/empty" --text a "$work/o.pbm"
# Code tables present but one font missing: the fonts are named in the error.
mkdir -p "$work/partial/IME&Fonts"
cp "$data"/qv_code_*.txt "$work/partial/"
for f in kan16x16 gbk16x16 char8x16 gbk24x24 kan24x24; do cp "$data/IME&Fonts/$f" "$work/partial/IME&Fonts/"; done
expect 1 "a missing font" --data "$work/partial" --text a "$work/o.pbm"
grep -q "chr12x24" "$work/err" || fail "the missing font is not named: $(cat "$work/err")"

[ $failures -eq 0 ] && echo "all tavo-render checks passed"
exit $((failures > 0))
