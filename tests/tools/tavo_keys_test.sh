#!/usr/bin/env bash
# Runs tavo-keys as a user would: the state it prints, codings, writing,
# traces, messages and its errors and exit codes.
set -u
keys=$1
data=$2
. "$(dirname "$0")/../support/script_support.sh"
run() { "$keys" --data "$data" "$@"; }

printf 'abc\r\nde\r\n' > "$work/two"

# The state after a script, exactly.
out=$(printf 'key 280\ntype X\\x5C\\xB1\\x3A\n' | run "$work/two")
expected='lines 2
0: aX\\\xB1:bc
1: de
caret 0 5
selection none
modified 1
insert 1'
[ "$out" = "$expected" ] || fail "state after typing: $out"

# show in the middle, a selection, and the options.
out=$(printf 'select 1 2 0 1\nselected\nshow\n' | run --overwrite "$work/two" | head -8)
expected='selected bc\x0D\x0Ade
lines 2
0: abc
1: de
caret 0 0
selection 0 1 1 2
modified 0
insert 0'
[ "$out" = "$expected" ] || fail "show and selected: $out"

# The state of a long text prints in one walk over its lines (reaching each
# line from the caret took minutes for 100,000 lines).
seq 1 300000 > "$work/long-text"
out=$(printf 'key 1044\n' | timeout 60 "$keys" --data "$data" "$work/long-text" | sed -n '1p;2p;300001,300002p')
expected='lines 300000
0: 1
299999: 300000
caret 299999 6'
[ "$out" = "$expected" ] || fail "state of a long text: $out"

# A script file, Shift JIS in and out, and write.
printf '\x88\x9f\x82\xa0\r\n' > "$work/sjis"
printf 'key 276\ntype \\xA4\\x40\nwrite %s\n' "$work/out" > "$work/script"
run --coding shift_jis "$work/sjis" "$work/script" > /dev/null || fail "write in Shift JIS"
[ "$(hex "$work/out")" = "889f82a082a20d0a" ] || fail "written Shift JIS: $(hex "$work/out")"

# Messages print as "message TEXT".
out=$(printf 'find zz\n' | run "$work/two" | head -1)
[ "$out" = "message Cannot find 'zz'." ] || fail "find message: $out"
head -c 1500 /dev/zero | tr '\0' 'x' > "$work/long"
out=$(printf '' | run "$work/long" | head -1)
[ "$out" = "message Line(s) truncated !" ] || fail "truncation message: $out"

# --trace prints invalidations and cells.
out=$(printf 'key 283\n' | run --trace --page-lines 10 --page-columns 20 "$work/two" | head -1)
[ "$out" = "invalidate 0 0 24 22 erase" ] || fail "trace of Delete: $out"
out=$(printf 'key 281\n' | run --trace --bilingual "$work/two" | grep -c '^cell .* 000000 C8C8C8$')
[ "$out" -gt 0 ] || fail "no band cells traced with --bilingual"

# The largest page costs no image: the state still prints.
out=$(printf 'key 281\n' | run --page-lines 100000 --page-columns 100000 "$work/two" 2>&1 | grep caret)
[ "$out" = "caret 1 0" ] || fail "largest page: $out"
# Scroll origins far out give far-out rectangles, and beyond 10000000 a usage error.
out=$(printf 'key 283\n' | run --trace --top-line 10000000 --left-column 10000000 "$work/two" | head -1)
[ "$out" = "invalidate -80000000 -220000000 -79999976 -219999978 erase" ] || fail "far origins: $out"
for option in --top-line --left-column; do
  printf 'type a\n' | run $option 2000000000 "$work/two" > /dev/null 2> "$work/err"
  [ $? -eq 2 ] || fail "$option 2000000000: exit status"
  grep -q "from 0 to 10000000" "$work/err" || fail "$option 2000000000: $(cat "$work/err")"
done

# Errors and exit codes.
printf 'key 280\nfrobnicate\n' | run "$work/two" > /dev/null 2> "$work/err"
[ $? -eq 2 ] || fail "unknown command: exit status"
grep -q "line 2" "$work/err" || fail "unknown command: no line number: $(cat "$work/err")"
printf 'key x\n' | run "$work/two" > /dev/null 2>&1; [ $? -eq 2 ] || fail "bad key: exit status"
printf 'key Shift+Ctrl+End\n' | run "$work/two" > /dev/null 2> "$work/err"
[ $? -eq 2 ] || fail "key name without a code: exit status"
grep -q "Shift+Ctrl+End" "$work/err" || fail "key name without a code: $(cat "$work/err")"
# Key names give the same state as their numbers.
by_number=$(printf 'key 281\nkey 788\nkey 1305\n' | run "$work/two")
by_name=$(printf 'key Down\nkey Shift+End\nkey ctrl+y\n' | run "$work/two")
case $by_name in *caret*) ;; *) fail "key names: no state: $by_name" ;; esac
[ "$by_number" = "$by_name" ] || fail "key names: '$by_name', numbers: '$by_number'"
"$keys" --help | grep -q "Shift+End" || fail "--help names no keys"
printf 'type \\q\n' | run "$work/two" > /dev/null 2>&1; [ $? -eq 2 ] || fail "bad escape"
run "$work/missing" < /dev/null > /dev/null 2>&1; [ $? -eq 1 ] || fail "missing FILE: exit status"
run "$work" < /dev/null > /dev/null 2> "$work/err"; [ $? -eq 1 ] || fail "directory as FILE: exit status"
grep -q "Is a directory" "$work/err" || fail "directory as FILE: $(cat "$work/err")"
# A byte order mark needs the code tables even for the internal code.
mkdir "$work/empty"
printf '\xff\xfea\x00b\x00' > "$work/utf16"
"$keys" --data "$work/empty" "$work/utf16" < /dev/null > /dev/null 2> "$work/err"
[ $? -eq 1 ] || fail "mark without code tables: exit status"
grep -q "code tables not found" "$work/err" || fail "mark without code tables: $(cat "$work/err")"
printf 'write %s/no/such/dir/f\n' "$work" | run "$work/two" > /dev/null 2>&1
[ $? -eq 1 ] || fail "failed write: exit status"
run --page-lines > /dev/null 2>&1; [ $? -eq 2 ] || fail "option without value"
run --bogus "$work/two" > /dev/null 2>&1; [ $? -eq 2 ] || fail "unknown option"
run > /dev/null 2>&1; [ $? -eq 2 ] || fail "no FILE"
run --help | grep -q "usage: tavo-keys" || fail "--help"

[ $failures -eq 0 ] && echo "tavo-keys: all passed"
exit $failures
