#!/bin/sh
# The desktop clipboard between Tavo and another program (xclip) on a real
# X server: a copy in Tavo reads as the right UTF-8 elsewhere, text put there
# by another program pastes as the right internal code in each clipboard
# coding, and Japanese copied in one document pastes unchanged into another
# whatever the clipboard coding is. The codings are chosen in the External
# Coding dialog with the keyboard, as a user does.
#   sh clipboard_exchange.sh TAVO DATA_DIR BIN_DIR
tavo=$1
. "$(dirname "$0")/session.sh"
command -v xclip >/dev/null || { echo "desktop: xclip is not installed" >&2; exit 1; }
desktop_start

# The private format's bytes, as hex.
private() {
  xclip -o -selection clipboard -t application/x-CF_TAVO 2>/dev/null | od -An -tx1 -v | tr -d " \n"
}
plain() { xclip -o -selection clipboard 2>/dev/null || true; }
active() { xdotool getactivewindow getwindowname 2>/dev/null || true; }
# Another program owns the clipboard with the text of file $1 until someone
# else takes it: once the clipboard gives that text.
offer() {
  xclip -quiet -selection clipboard -i "$1" >/dev/null 2>&1 &
  desktop_track $!
  eventually plain "$(cat "$1")" || fail "xclip did not take the clipboard with $1"
}
# Options > External Coding, Tab to the Clipboard group, then the keys that
# pick a button there, and OK, each once the dialog is there to take them.
clipboard_coding() {
  desktop_keys "$w" alt+o e
  desktop_window "External Coding" >/dev/null
  eventually active "External Coding" || fail "the External Coding dialog has no focus"
  xdotool key --delay 60 Tab "$@" space Return
  eventually "xdotool search --onlyvisible --name 'External Coding' | wc -l" 0 ||
    fail "the External Coding dialog stayed"
}

# 亜, ア, 啊 (a GBK code) and ASCII, as a main file of the KJDD coding holds them.
printf '\261\072\245\105\260\241 abc' >"$work/a.jpn"
original=b13aa545b0a12061626300
desktop_run "$tavo" "$work/a.jpn"
w=$(desktop_window "a.jpn")

# A copy in Tavo with the clipboard coding GBK.
desktop_keys "$w" ctrl+a ctrl+c
eventually plain "亜ア啊 abc" || fail "another program reads '$(plain)' from a copy (GBK)"
eventually private "$original" || fail "private format of a copy: $(private)"

# Text of another program, by way of GBK: 汉 stays a GBK code, 字 is a
# Japanese character of the internal code.
printf '汉字A' >"$work/chinese.txt"
offer "$work/chinese.txt"
desktop_keys "$w" ctrl+a ctrl+v ctrl+a ctrl+c
eventually private bababe324100 || fail "GBK paste of '汉字A' gave $(private)"

# Back to the original text: paste the first copy again from Tavo itself.
printf '\261\072\245\105\260\241 abc' >"$work/original.kjdd"
xclip -quiet -selection clipboard -t application/x-CF_TAVO -i "$work/original.kjdd" >/dev/null 2>&1 &
desktop_track $!
eventually private b13aa545b0a120616263 ||
  fail "xclip did not take the clipboard with the private block: $(private)"
desktop_keys "$w" ctrl+a ctrl+v

# Japanese copied in one document pastes unchanged into a new one, in the
# clipboard codings KJDD and Shift JIS (the first button of the group and
# the next one to its right) as in GBK.
for coding in gbk kjdd sjis; do
  case $coding in
    kjdd) clipboard_coding ;;
    sjis) clipboard_coding Right ;;
  esac
  desktop_keys "$w" ctrl+a ctrl+c
  eventually private "$original" || fail "copy ($coding) gave $(private)"
  [ "$coding" = sjis ] || eventually plain "亜ア啊 abc" ||
    fail "another program reads '$(plain)' from a copy ($coding)"
  # A new document: once its window is the active one.
  before=$(xdotool getwindowname "$w")
  desktop_keys "$w" ctrl+n
  eventually "[ \"\$(xdotool getwindowname '$w')\" != '$before' ] && echo new" new ||
    fail "Ctrl+N opened no new document ($coding)"
  desktop_keys "$w" ctrl+v ctrl+a ctrl+c
  eventually private "$original" || fail "copy between documents ($coding) gave $(private)"
done

# Shift JIS: half-width katakana of another program become full-width.
printf 'ｱｲ' >"$work/kana.txt"
offer "$work/kana.txt"
desktop_keys "$w" ctrl+a ctrl+v ctrl+a ctrl+c
eventually private a545a54700 || fail "Shift JIS paste of 'ｱｲ' gave $(private)"
eventually plain "アイ" || fail "another program reads '$(plain)' from a Shift JIS copy"

desktop_shot "$work/clipboard.png"
[ "$failures" -eq 0 ] || exit 1
echo "clipboard exchange: all checks passed"
