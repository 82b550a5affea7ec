# lexora's command line: --help, a word to show, and refused options.
# Run as: sh command_line.sh LEXORA
lexora=$1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

"$lexora" --help >"$out/help" 2>&1 || fail "--help exits $?"
grep -q '^Usage: lexora \[WORD\]' "$out/help" || fail "--help shows: $(cat "$out/help")"
"$lexora" -h >/dev/null 2>&1 || fail "-h exits $?"

status=0
"$lexora" --bogus >"$out/bogus" 2>&1 || status=$?
[ $status -eq 2 ] || fail "an unknown option exits $status, not 2"
grep -q 'unknown option --bogus' "$out/bogus" || fail "an unknown option says: $(cat "$out/bogus")"

status=0
"$lexora" 猫 犬 >"$out/two" 2>&1 || status=$?
[ $status -eq 2 ] || fail "two words exit $status, not 2"

[ $failures -eq 0 ] || exit 1
echo "lexora command line: ok"
