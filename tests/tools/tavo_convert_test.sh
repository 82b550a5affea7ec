#!/usr/bin/env bash
# Runs tavo-convert as a user would: round trips through every coding, NUL
# bytes and byte order marks, and its errors and exit codes.
set -u
convert=$1
data=$2
sample=$3
. "$(dirname "$0")/../support/script_support.sh"
run() { "$convert" --data "$data" "$@"; }

# A golden round trip: UTF-8 -> every coding -> UTF-8 gives the sample back.
cp "$sample" "$work/step0"
i=0
for coding in shift_jis iso-2022-jp euc-jp utf-16le gbk kjdd utf-8; do
  prev=$i; i=$((i + 1))
  from=$([ $prev -eq 0 ] && echo utf-8 || echo "$last")
  run -f "$from" -t "$coding" "$work/step$prev" -o "$work/step$i" || fail "convert $from -> $coding"
  last=$coding
done
cmp -s "$sample" "$work/step$i" || fail "round trip changed the sample"

# A NUL byte does not end the text; it passes through in every coding.
printf 'A\0\xe4\xba\x9c' > "$work/nul"
run -f utf8 -t sjis "$work/nul" -o "$work/nul.sjis"
[ "$(hex "$work/nul.sjis")" = "4100889f" ] || fail "NUL in UTF-8 -> Shift JIS: $(hex "$work/nul.sjis")"
run -f utf8 -t unicode "$work/nul" -o "$work/nul.u16"
[ "$(hex "$work/nul.u16")" = "410000009c4e" ] || fail "NUL in UTF-8 -> UTF-16: $(hex "$work/nul.u16")"

# Byte order marks: skipped on input, written with --bom.
printf '\xef\xbb\xbf\xe4\xba\x9c' | run -f utf-8 -t euc > "$work/bom.euc"
[ "$(hex "$work/bom.euc")" = "b0a1" ] || fail "UTF-8 mark not skipped"
printf '\xff\xfe\x9c\x4e' | run -f 6 -t 1 > "$work/bom16.euc"
[ "$(hex "$work/bom16.euc")" = "b0a1" ] || fail "UTF-16 mark not skipped"
printf '\xb0\xa1' | run -f euc -t UTF-16LE --bom > "$work/out16"
[ "$(hex "$work/out16")" = "fffe9c4e" ] || fail "--bom for UTF-16: $(hex "$work/out16")"
printf '\xb0\xa1' | run -f EUC -t utf8 --bom > "$work/out8"
[ "$(hex "$work/out8")" = "efbbbfe4ba9c" ] || fail "--bom for UTF-8"

# A file converted into itself (named, or as standard input) holds the
# converted text afterwards.
printf 'a\xe4\xba\x9c\n' > "$work/self"
run -f utf-8 -t euc-jp "$work/self" -o "$work/self" 2> "$work/err" || fail "file into itself: $(cat "$work/err")"
[ "$(hex "$work/self")" = "61b0a10a" ] || fail "file into itself: $(hex "$work/self")"
run -f euc-jp -t utf-8 -o "$work/self" < "$work/self" 2> "$work/err" || fail "input into itself: $(cat "$work/err")"
[ "$(hex "$work/self")" = "61e4ba9c0a" ] || fail "standard input into itself: $(hex "$work/self")"

# -f detect: the coding told from the input and named on standard error.
for coding in shift_jis euc-jp iso-2022-jp utf-8; do
  run -f utf8 -t "$coding" "$sample" -o "$work/detect.in"
  run -f detect -t utf8 "$work/detect.in" -o "$work/detect.out" 2> "$work/err" || fail "detect $coding"
  cmp -s "$sample" "$work/detect.out" || fail "detect $coding: not the sample"
  grep -q "read as $coding (detected)" "$work/err" || fail "detect $coding: $(cat "$work/err")"
done
printf 'plain' | run -f detect -t utf8 2> "$work/err" > "$work/detect.out"
[ "$(cat "$work/detect.out")" = plain ] || fail "detect ASCII"
grep -q "read as kjdd (detected)" "$work/err" || fail "detect ASCII: $(cat "$work/err")"

# Output that cannot be written whole: exit 1, and a file being replaced
# keeps its old bytes (a file limit stands in for a full disk).
printf 'old\n' > "$work/keep"
head -c 20000 /dev/zero | tr '\0' 'a' > "$work/big"
( ulimit -f 4; trap '' XFSZ; run -f utf8 -t unicode -o "$work/keep" "$work/big" ) 2> "$work/err"
[ $? -eq 1 ] || fail "file limit: exit status not 1"
[ "$(cat "$work/keep")" = old ] || fail "file limit: the old file was not kept"
cp "$work/big" "$work/self-big"
( ulimit -f 30; trap '' XFSZ; run -f utf8 -t unicode -o "$work/self-big" "$work/self-big" ) 2> "$work/err"
[ $? -eq 1 ] || fail "file into itself, file limit: exit status not 1"
cmp -s "$work/big" "$work/self-big" || fail "file into itself, file limit: the input was damaged"
[ "$(ls "$work" | grep -c 'tmp-')" -eq 0 ] || fail "temporary files left: $(ls "$work")"
run -f utf8 -t sjis "$sample" -o /dev/full 2> "$work/err"; [ $? -eq 1 ] || fail "-o /dev/full not 1"
grep -q "No space left" "$work/err" || fail "-o /dev/full: $(cat "$work/err")"
run -f utf8 -t sjis "$sample" > /dev/full 2> /dev/null; [ $? -eq 1 ] || fail "stdout /dev/full not 1"
run -f utf8 -t sjis "$sample" -o /dev/null || fail "-o /dev/null"

# Exit codes: 0 help, 2 usage, 1 failure.
"$convert" --help > /dev/null; [ $? -eq 0 ] || fail "--help"
run -f nonsense -t utf8 < /dev/null 2> /dev/null; [ $? -eq 2 ] || fail "unknown coding not 2"
run -f utf8 < /dev/null 2> /dev/null; [ $? -eq 2 ] || fail "missing -t not 2"
run -f utf8 -t sjis --frobnicate < /dev/null 2> /dev/null; [ $? -eq 2 ] || fail "bad option not 2"
run -f utf8 -t sjis "$work/does-not-exist" 2> "$work/err"; [ $? -eq 1 ] || fail "unreadable input not 1"
grep -q "does-not-exist" "$work/err" || fail "unreadable input not named"
"$convert" --data "$work/empty" -f utf8 -t sjis < /dev/null 2> "$work/err"; [ $? -eq 1 ] || fail "missing tables not 1"
grep -q "code tables not found" "$work/err" || fail "missing tables not reported"
TAVO_MACHINE_SETTINGS=$work/none.ini "$convert" -f utf8 -t sjis < /dev/null 2> "$work/err"
[ $? -eq 1 ] || fail "no settings not 1"
grep -q "1111" "$work/err" || fail "no settings: 1111 not shown"

echo "$((failures == 0 ? 1 : 0)) passed, $failures failed"
[ $failures -eq 0 ]
