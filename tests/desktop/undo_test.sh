# Undo and Redo in the real program: typing, Enter, Ctrl+Z twice,
# Ctrl+Shift+Z, Ctrl+S; then Alt+Backspace and Ctrl+S again; then typing,
# five Backspaces and one Ctrl+Z. The saved files hold the text as the
# history left it.
#   sh undo_test.sh TAVO DATA_DIR BIN_DIR
tavo=$1
. "$(dirname "$0")/session.sh"
desktop_start

printf 'end\r\n' >"$work/undo.jpn"
desktop_run "$tavo" "$work/undo.jpn"
main=$(desktop_window "undo.jpn")
sleep 0.5

# Waits until the file holds `want` (hex), then compares.
saved_as() {
  i=0
  while [ "$(hex "$work/undo.jpn")" != "$1" ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
  got=$(hex "$work/undo.jpn")
  [ "$got" = "$1" ] || fail "$2: saved bytes $got, expected $1"
}

desktop_type "$main" abc
desktop_keys "$main" Return
desktop_type "$main" xy
# abc / xyend, then back to abc / end and to abcend, and forward to abc / end.
desktop_keys "$main" ctrl+z ctrl+z
desktop_shot "$work/undone.png"
desktop_keys "$main" ctrl+shift+z
desktop_keys "$main" ctrl+s
saved_as 6162630d0a656e640d0a "after undo, undo, redo"
desktop_keys "$main" alt+BackSpace
desktop_keys "$main" ctrl+s
saved_as 616263656e640d0a "after Alt+Backspace"
desktop_shot "$work/undo.png"
# A run of Backspaces is one step: Ctrl+Z gives back all five characters.
desktop_type "$main" world
desktop_keys "$main" BackSpace BackSpace BackSpace BackSpace BackSpace
desktop_shot "$work/backspaced.png"
desktop_keys "$main" ctrl+z
desktop_keys "$main" ctrl+s
saved_as 616263776f726c64656e640d0a "after typing, five Backspaces and Ctrl+Z"
desktop_shot "$work/backspaces-undone.png"
[ $failures -eq 0 ] || { cat "$work/program.err" >&2; exit 1; }
echo "undo: ok"
