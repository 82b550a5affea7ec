# Typing in the real program: QuWei digits, a method key that window
# managers often keep for themselves (Alt+F4), F10 back to ASCII, letters,
# then Ctrl+S; the saved file holds exactly what was typed.
#   sh typing_test.sh TAVO DATA_DIR BIN_DIR
tavo=$1
. "$(dirname "$0")/session.sh"
desktop_start

printf 'end\r\n' >"$work/typed.jpn"
desktop_run "$tavo" "$work/typed.jpn"
main=$(desktop_window "typed.jpn")
sleep 0.5
composition() { xdotool search --onlyvisible --name "Chinese/Japanese Input" 2>/dev/null | head -n 1; }

desktop_keys "$main" alt+F1
[ -n "$(composition)" ] || fail "Alt+F1 shows no composition window"
desktop_type "$main" 1601
desktop_keys "$main" alt+F4
kill -0 "$desktop_pid" 2>/dev/null || fail "Alt+F4 ended the program"
xdotool search --onlyvisible --name "typed.jpn" >/dev/null 2>&1 || fail "Alt+F4 closed the window"
desktop_keys "$main" F10
[ -z "$(composition)" ] || fail "F10 leaves the composition window on show"
desktop_type "$main" abc
desktop_shot "$work/typed.png"
desktop_keys "$main" ctrl+s
# The file is written at once; wait until it holds more than it did.
i=0
while [ "$(wc -c <"$work/typed.jpn")" -le 5 ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
# 啊 (QuWei 16 01) is B0 A1; the typing went in before the old line.
want=b0a1616263656e640d0a
got=$(hex "$work/typed.jpn")
[ "$got" = "$want" ] || fail "saved bytes $got, expected $want"
[ $failures -eq 0 ] || { cat "$work/program.err" >&2; exit 1; }
echo "typing: ok"
