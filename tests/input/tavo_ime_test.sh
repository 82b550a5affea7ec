#!/usr/bin/env bash
# tavo-ime against the generated tables: output format, exit codes and the
# write-back of the hanyin table to the per-user copy.
set -u
tool=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work/xdg
fail=0
check() {  # check NAME EXPECTED ACTUAL
  if [[ "$2" != "$3" ]]; then
    echo "FAIL: $1"; echo "--- expected"; echo "$2"; echo "--- got"; echo "$3"; fail=1
  fi
}

out=$(printf 'select 0\ntype 1601\n' | "$tool" --data "$data")
check "QuWei 1601" "result 1
result 1
result 1
post WM_USER 176
post WM_USER 161
post WM_CHAR 176
post WM_CHAR 161
result 1" "$out"

out=$(printf 'select 3\ntype 0402\nkey 8\nshow\n' | "$tool" --data "$data")
check "QuDian 0402 and show" "result 1
result 1
result 1
post WM_USER 164
post WM_USER 62
post WM_CHAR 164
post WM_CHAR 162
result 1
post WM_USER 8
result 0
method 3
code
state 0
composing 1
line \\xB8T\\xC8>:0402$(printf '%*s' 74 '')" "$out"

# PinYin "ni": the label, the code and ten candidates labelled 0 to 9.
out=$(printf 'select 1\ntype ni\nshow\n' | "$tool" --data "$data" | grep '^line ')
[[ "$out" == 'line \xC6\xB4\xD2\xF4:ni     0\x'* ]] || { echo "FAIL: PinYin line: $out"; fail=1; }
[[ $(grep -o ' [0-9]\\x' <<<"$out" | wc -l) == 10 ]] || { echo "FAIL: ten candidates: $out"; fail=1; }

# The script from a file; a bad command stops with its line number and 2.
printf 'select 1\n\nfrobnicate\nshow\n' > "$work/bad.txt"
out=$("$tool" --data "$data" "$work/bad.txt" 2>"$work/err"); rc=$?
check "bad command exit" 2 "$rc"
grep -q "line 3" "$work/err" || { echo "FAIL: no line number: $(cat "$work/err")"; fail=1; }
[[ "$out" != *method* ]] || { echo "FAIL: ran past the bad command"; fail=1; }
for bad in 'select 7' 'key x' 'key' 'type' 'show now' 'key -1'; do
  printf '%s\n' "$bad" | "$tool" --data "$data" >/dev/null 2>&1
  check "bad command '$bad'" 2 $?
done

# Tables that do not load.
"$tool" --data "$work/none" </dev/null >/dev/null 2>&1; check "no data" 1 $?
mkdir -p "$work/codes-only"
cp "$data"/qv_code_*.txt "$work/codes-only/"
"$tool" --data "$work/codes-only" </dev/null >/dev/null 2>"$work/err"; check "no tables" 1 $?
grep -q "not loaded" "$work/err" || { echo "FAIL: no message: $(cat "$work/err")"; fail=1; }

# Usage.
"$tool" --help >/dev/null; check "--help" 0 $?
"$tool" --bogus </dev/null >/dev/null 2>&1; check "unknown option" 2 $?
"$tool" a b </dev/null >/dev/null 2>&1; check "two scripts" 2 $?

# Write-back: identical bytes without a choice; a choice is learned.
user="$XDG_DATA_HOME/tavo/IME&Fonts/hanyin"
printf 'show\n' | "$tool" --data "$data" >/dev/null
cmp -s "$user" "$data/IME&Fonts/hanyin" || { echo "FAIL: write-back without a choice differs"; fail=1; }
first=$(printf 'select 4\ntype ai\nshow\n' | "$tool" --data "$data" | grep '^line ')
printf 'select 4\ntype ai\nkey 51\n' | "$tool" --data "$data" >/dev/null
cmp -s "$user" "$data/IME&Fonts/hanyin" && { echo "FAIL: the choice was not written back"; fail=1; }
second=$(printf 'select 4\ntype ai\nshow\n' | "$tool" --data "$data" | grep '^line ')
[[ "$first" != "$second" ]] || { echo "FAIL: the chosen character did not move"; fail=1; }
# The third candidate of the first run is first now.
third=$(sed -E 's/.* 3(\\x[0-9A-F]{2}\\x[0-9A-F]{2}|\\x[0-9A-F]{2}.) .*/\1/' <<<"$first")
[[ "$second" == *" 1$third "* ]] || { echo "FAIL: not first: $third / $second"; fail=1; }

# A write-back that fails is an error: a file stands where the per-user
# folder would be.
mkdir -p "$work/blocked"
touch "$work/blocked/tavo"
printf 'show\n' | XDG_DATA_HOME=$work/blocked "$tool" --data "$data" >/dev/null 2>"$work/err"
check "failed write-back" 1 $?
grep -q "cannot write the hanyin table back" "$work/err" || { echo "FAIL: write-back message: $(cat "$work/err")"; fail=1; }

# A bad line is quoted cut, not in full.
long="frobnicate $(head -c 100000 /dev/zero | tr '\0' x)"
printf '%s\n' "$long" | "$tool" --data "$data" >/dev/null 2>"$work/err"
check "long bad line" 2 $?
(( $(wc -c <"$work/err") < 200 )) || { echo "FAIL: bad line echoed in full ($(wc -c <"$work/err") bytes)"; fail=1; }
grep -q "line 1: bad command 'frobnicate xxx.*\.\.\.'" "$work/err" || { echo "FAIL: cut line: $(head -c 300 "$work/err")"; fail=1; }

# Closed standard streams: the tables are not written through them, and
# output that cannot be written is no success.
printf 'show\n' | "$tool" --data "$data" >&- 2>"$work/err"
[[ $? != 0 ]] || { echo "FAIL: closed standard output reported success"; fail=1; }
printf 'select 0\ntype 1601\n' | "$tool" --data "$data" 2>&- | grep -q "post WM_USER 176" || { echo "FAIL: closed standard error"; fail=1; }

exit $fail
