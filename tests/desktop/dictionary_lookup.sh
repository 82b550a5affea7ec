# Translate > Dictionary as a translator uses it: with no selection it only
# brings up the dictionary manager (starting it) and leaves the clipboard
# alone; with a selection the manager comes forward showing the word; a
# second word replaces the first, and no second manager starts; a glossary
# entry added in the manager is used by the next translation in tavo; with
# no document open the main frame's command brings the manager forward.
# Run as: sh dictionary_lookup.sh TAVO DATA_DIR BIN_DIR
tavo=$1
bin=$3
. "$(dirname "$0")/session.sh"
desktop_start
title=日汉词典管理

printf '猫が好きです。\n手紙を書く。\n' | "$bin/tavo-convert" -f utf8 -t kjdd -o "$work/doc.jpn"
clipboard_now() { xclip -selection clipboard -o 2>/dev/null || true; }
printf 'keep me' >"$work/before.txt"
xclip -quiet -selection clipboard -i "$work/before.txt" 2>/dev/null &
desktop_track $!
eventually clipboard_now "keep me" || fail "xclip did not take the clipboard"

desktop_run "$tavo" "$work/doc.jpn"
editor=$(desktop_window doc.jpn)
# Drags over the first COUNT characters of line LINE (1, 2) of the upper
# pane (of the lower pane with a third argument 1, once a translation has
# split the child frame), in the main window's own coordinates: the upper
# pane starts below the menu, the tool bar and the child frame's title, 74
# pixels down, the lower one 300 pixels down; a line is 22 pixels high, a
# character 16 wide.
select_chars() {
  y=$((74 + ${3:-0} * 226 + 11 + ($1 - 1) * 22))
  xdotool windowactivate --sync "$editor"
  xdotool mousemove --window "$editor" --sync 6 $y mousedown 1 \
    mousemove --window "$editor" --sync $((7 + 16 * $2)) $y mouseup 1
  sleep 0.3
}
manager_count() { xdotool search --name "$title" 2>/dev/null | wc -l; }
# What the manager shows as its word: its word field, copied as a user would.
shown_word() {
  desktop_keys "$manager" alt+w ctrl+a ctrl+c
  xclip -selection clipboard -o 2>/dev/null || true
}
# The menu's letter goes only after the menu is up: on a busy machine a
# letter that comes before it goes to the window instead.
dictionary() {
  desktop_keys "$editor" alt+t
  sleep 0.5
  xdotool key d
  sleep 0.2
}
in_front() { xdotool getactivewindow getwindowname 2>/dev/null || true; }
# The name of the topmost window the window manager stacks.
on_top() {
  top=$(xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | sed 's/.*[ ,]//')
  [ -n "$top" ] && xdotool getwindowname "$(printf '%d' "$top")" 2>/dev/null || true
}
clipboard() { xclip -selection clipboard -o 2>/dev/null || true; }

# No selection: the manager starts and comes up; the clipboard is untouched.
[ "$(manager_count)" -eq 0 ] || fail "a manager ran before the command"
dictionary
manager=$(desktop_window "$title") || { fail "the manager did not start"; exit 1; }
desktop_track "$(xdotool getwindowpid "$manager")"
eventually in_front "$title" || fail "the manager is not in front"
[ "$(clipboard)" = "keep me" ] || fail "no selection changed the clipboard"

# A selection: the word goes over and the manager shows it in front.
select_chars 1 1
dictionary
eventually in_front "$title" || fail "the manager is not in front for 猫"
eventually clipboard 猫 || fail "the clipboard does not hold 猫"
desktop_shot "$work/first.png"
eventually shown_word 猫 || fail "the manager shows '$(shown_word)', not 猫"

# Another word replaces it; the running manager takes it, no second copy.
select_chars 2 2
dictionary
eventually in_front "$title" || fail "the manager is not in front for 手紙"
eventually shown_word 手紙 || fail "the manager shows '$(shown_word)', not 手紙"
sleep 1
[ "$(manager_count)" -eq 1 ] || fail "$(manager_count) manager windows"
desktop_shot "$work/second.png"

# A word added to the glossary in the manager: the next translation in the
# running tavo uses it (手紙 is 信 in the engine's own lexicon).
printf '书信' >"$work/chinese.txt"
xclip -quiet -selection clipboard -i "$work/chinese.txt" 2>/dev/null &
desktop_track $!
eventually clipboard 书信 || fail "xclip did not take the clipboard with 书信"
# Add: the word is filled in and the Chinese translation has the focus.
desktop_keys "$manager" alt+a
desktop_keys "$(xdotool getactivewindow)" ctrl+v Return
eventually "cat '$XDG_DATA_HOME/tavo/glossary.tsv' 2>/dev/null" "$(printf '手紙\t书信')" ||
  fail "the glossary file holds '$(cat "$XDG_DATA_HOME/tavo/glossary.tsv" 2>/dev/null)'"
select_chars 1 0  # a click: no selection, so the run translates the whole text
desktop_keys "$editor" alt+t s
translated() {
  select_chars 2 3 1
  desktop_keys "$editor" alt+e c
  clipboard
}
eventually translated 写书信 || fail "the second line was translated as '$(translated)'"
desktop_shot "$work/third.png"

# With no document open the main frame's command brings the manager forward.
desktop_keys "$editor" alt+f s
desktop_keys "$editor" alt+f c
eventually "xdotool getwindowname '$editor'" Tavo || fail "the document did not close"
# The main window takes the activation back after its last document closed;
# a user's next command comes after that, and so does this one.
sleep 1.5
before=$(clipboard)
dictionary
# On a loaded machine the main window can take the activation back only
# after the menu's letter went by; the user would then choose it again.
eventually on_top "$title" || { dictionary; eventually on_top "$title"; } ||
  fail "the main frame's Dictionary did not raise the manager"
[ "$(clipboard)" = "$before" ] || fail "the main frame's Dictionary changed the clipboard"
[ "$(manager_count)" -eq 1 ] || fail "$(manager_count) manager windows after the main frame's command"

[ $failures -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "dictionary lookup: ok"
