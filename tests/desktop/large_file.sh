# A large file in the real program: 10 MB of UTF-8 opened from the command
# line, paged through, a line in the middle edited (typing, Backspace, Enter,
# Undo) and saved; the saved bytes are the file with just those edits.
# Screenshots go to $DESKTOP_SHOTS when it is set.
#   sh large_file.sh TAVO DATA_DIR BIN_DIR
tavo=$1
. "$(dirname "$0")/session.sh"
desktop_start

# 250,000 numbered lines of Japanese and ASCII, about 10 MB, with the UTF-8
# byte order mark.
printf '\357\273\277' > "$work/big.jpn"
awk 'BEGIN { for (i = 1; i <= 250000; i++)
  printf "line %06d \346\227\245\346\234\254\350\252\236\343\201\256\343\203\206\343\202\255\343\202\271\343\203\210 text\r\n", i }' \
  >> "$work/big.jpn"
cp "$work/big.jpn" "$work/big.before"

desktop_run "$tavo" "$work/big.jpn"
main=$(desktop_window "big.jpn") || { fail "big.jpn not opened"; exit 1; }
sleep 1
shot large-opened

# Down into the text a page at a time, then edit the line under the caret.
i=0; while [ $i -lt 40 ]; do xdotool key Next; i=$((i + 1)); done
sleep 1
shot large-paged
desktop_keys "$main" Home
desktop_type "$main" "abc"
desktop_keys "$main" BackSpace End Return
desktop_type "$main" "new"
sleep 0.5
shot large-edited
desktop_keys "$main" ctrl+z
sleep 0.5
shot large-undone
desktop_keys "$main" ctrl+s
sleep 2
shot large-saved

# Exactly one line gained "ab" in front and an empty line after it.
diff "$work/big.before" "$work/big.jpn" > "$work/diff" && fail "nothing changed on Save"
changed=$(grep -c '^<' "$work/diff" || true)
added=$(grep -c '^>' "$work/diff" || true)
old=$(sed -n 's/^< //p' "$work/diff")
new=$(sed -n 's/^> //p' "$work/diff" | head -n 1)
blank=$(sed -n 's/^> //p' "$work/diff" | sed -n 2p | od -An -tx1 | tr -d ' \n')
[ "$changed" = 1 ] && [ "$added" = 2 ] || fail "edits touched other lines: $(head -c 600 "$work/diff")"
[ "$new" = "ab$old" ] || fail "edited line is '$new', expected 'ab$old'"
[ "$blank" = 0d0a ] || fail "no empty line after the edited one: $blank"
case "$old" in
  "line 0000"*) fail "the edit landed near the top, not after paging: $old" ;;
esac
[ "$(stat -c %s "$work/big.jpn")" = $(($(stat -c %s "$work/big.before") + 4)) ] ||
  fail "saved size $(stat -c %s "$work/big.jpn")"
echo "edited: $new"
[ $failures -eq 0 ] || exit 1
echo "large_file: ok"
