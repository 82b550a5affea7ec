# Opening and saving real files in the real program: zero bytes, a file that
# is not text, the Open dialog's coding choice and Save As with bilingual
# display off. Screenshots go to $DESKTOP_SHOTS when it is set.
#   sh files_test.sh TAVO DATA_DIR BIN_DIR
tavo=$1
. "$(dirname "$0")/session.sh"
desktop_start

# Presses OK on every message box ("Tavo", not the main window's
# "Tavo - NAME") until none is left.
dismiss_messages() {
  n=0
  while box=$(xdotool search --onlyvisible --name "^Tavo$" 2>/dev/null | head -n 1) && [ -n "$box" ]; do
    n=$((n + 1)); [ $n -lt 10 ] || break
    desktop_keys "$box" Return
    sleep 0.5
  done
}

# Opens FILE through File > Open; the coding choice moves DOWN entries from
# "As the file coding setting".
open_dialog() {
  desktop_keys "$main" ctrl+o
  dialog=$(desktop_window "^Open$") || { fail "no Open dialog"; return; }
  # The coding choice counted from its first item, "As the file coding
  # setting" (the dialog comes up on the one chosen last, Detect at first).
  desktop_keys "$dialog" alt+c
  xdotool key Home
  i=0; while [ $i -lt "$2" ]; do xdotool key Down; i=$((i + 1)); done
  desktop_keys "$dialog" alt+n
  xdotool type --delay 20 "$1"
  shot "open-dialog-$3"
  desktop_keys "$dialog" Return
  sleep 1
}

# A zero byte on line 2 of a UTF-8 file: told once, nothing after it lost.
printf '\357\273\277line one\r\ntw\000o\r\nthree\r\n' > "$work/zero.jpn"
desktop_run "$tavo" "$work/zero.jpn"
box=$(desktop_window "^Tavo$") || fail "no message about the zero byte"
shot zero-message
desktop_keys "$box" Return
main=$(desktop_window "zero.jpn") || fail "zero.jpn not opened"
shot zero-opened
desktop_keys "$main" ctrl+s
sleep 1
[ "$(hex "$work/zero.jpn")" = "efbbbf6c696e65206f6e650d0a74776f0d0a74687265650d0a" ] ||
  fail "zero.jpn after Save: $(hex "$work/zero.jpn")"

# Open with "Detect": a Shift JIS file and a UTF-8 file; the status bar
# names the coding.
printf '\346\227\245\346\234\254\350\252\236\343\201\256\343\203\206\343\202\255\343\202\271\343\203\210\r\n' > "$work/utf8.jpn"
iconv -f utf-8 -t shift_jis "$work/utf8.jpn" > "$work/sjis.jpn"
open_dialog "$work/sjis.jpn" 1 sjis
desktop_window "sjis.jpn" > /dev/null || fail "sjis.jpn not opened"
shot detect-sjis
open_dialog "$work/utf8.jpn" 1 utf8
desktop_window "utf8.jpn" > /dev/null || fail "utf8.jpn not opened"
shot detect-utf8
# Saved back in the coding it was read in (UTF-8 gains its mark).
cp "$work/utf8.jpn" "$work/utf8.before"
desktop_keys "$main" ctrl+s
sleep 1
tail -c +4 "$work/utf8.jpn" | cmp -s - "$work/utf8.before" || fail "utf8.jpn after Save: $(hex "$work/utf8.jpn")"

# Open with "Detect": Chinese in GBK and half-width katakana in Shift JIS,
# both of which also read as EUC-JP; a copy gives another program the text
# itself (the katakana come out full-width).
printf '\350\277\231\346\230\257\344\270\255\346\226\207\347\232\204\346\226\207\344\273\266\357\274\214\346\210\221\344\273\254\347\224\250\345\256\203\346\235\245\346\265\213\350\257\225\343\200\202' >"$work/gbk.txt"
iconv -f utf-8 -t gbk "$work/gbk.txt" >"$work/gbk.jpn"
printf '\357\276\203\357\276\236\357\275\260\357\276\200\357\276\215\357\276\236\357\275\260\357\275\275' >"$work/kana.txt"
iconv -f utf-8 -t shift_jis "$work/kana.txt" >"$work/kana.jpn"
for name in gbk kana; do
  open_dialog "$work/$name.jpn" 1 "$name"
  desktop_window "$name.jpn" >/dev/null || fail "$name.jpn not opened"
  shot "detect-$name"
  desktop_keys "$main" ctrl+a ctrl+c
  sleep 0.5
  got=$(xclip -o -selection clipboard 2>/dev/null)
  case $name in
    gbk) want=$(cat "$work/gbk.txt") ;;
    kana) want=$(printf '\343\203\207\343\203\274\343\202\277\343\203\231\343\203\274\343\202\271') ;;
  esac
  [ "$got" = "$want" ] || fail "$name.jpn opened with Detect reads '$got'"
done

# A program file named like a document: opened only when confirmed, written
# over only after a second confirmation.
cp /bin/ls "$work/ls.jpn"
open_dialog "$work/ls.jpn" 0 binary
question=$(desktop_window "^Tavo$") || fail "no question before opening ls.jpn"
shot binary-question
desktop_keys "$question" alt+y
sleep 1
shot binary-messages
dismiss_messages
desktop_window "ls.jpn" > /dev/null || fail "ls.jpn not opened after Yes"
shot binary-opened
desktop_keys "$main" ctrl+s
question=$(desktop_window "^Tavo$") || fail "no question before saving over ls.jpn"
shot binary-save-question
desktop_keys "$question" alt+n
sleep 1
cmp -s /bin/ls "$work/ls.jpn" || fail "ls.jpn was written over after No"

# Save As under a new name with bilingual display off takes the
# translation along.
printf 'source\r\n' > "$work/doc.jpn"
printf 'target\r\n' > "$work/doc.chn"
open_dialog "$work/doc.jpn" 0 doc
desktop_window "doc.jpn" > /dev/null || fail "doc.jpn not opened"
desktop_keys "$main" alt+f
desktop_keys "$main" a
saveas=$(desktop_window "^Save As$") || fail "no Save As dialog"
xdotool type --delay 20 "$work/copy.jpn"
shot save-as
desktop_keys "$saveas" Return
sleep 1
[ "$(cat "$work/copy.chn" 2>/dev/null)" = "$(printf 'target\r')" ] || fail "copy.chn not written"
[ -s "$work/copy.map" ] || fail "copy.map not written"
shot saved-as

# A recent file that went missing, opened in the running program, only
# shows the message. copy.jpn is the first recent file; its window closes
# first.
desktop_keys "$main" alt+f
desktop_keys "$main" c
sleep 0.5
rm "$work/copy.jpn"
desktop_keys "$main" alt+f
desktop_keys "$main" 1
box=$(desktop_window "^Tavo$") || fail "no message about the missing file"
shot missing-recent
desktop_keys "$box" Return
sleep 1
kill -0 "$desktop_pid" 2>/dev/null || fail "the program ended on a missing file"
desktop_window "^Tavo - zero.jpn" > /dev/null || fail "the main window went with the missing file"

# A full disk (a small tmpfs, where this user may mount one): Save reports
# it and the old file stays.
mkdir -p "$work/disk"
if mount -t tmpfs -o size=64k tmpfs "$work/disk" 2> /dev/null; then
  printf 'on a small disk\r\n' > "$work/disk/full.jpn"
  open_dialog "$work/disk/full.jpn" 0 full-disk
  head -c 200000 /dev/zero > "$work/disk/filler" 2> /dev/null || true  # until the disk is full
  desktop_keys "$main" ctrl+s
  box=$(desktop_window "^Tavo$") || fail "no message when the disk is full"
  shot full-disk-message
  desktop_keys "$box" Return
  [ "$(cat "$work/disk/full.jpn")" = "$(printf 'on a small disk\r')" ] || fail "full disk: the old file changed"
  [ "$(ls "$work/disk" | grep -c 'tmp-')" -eq 0 ] || fail "full disk: temporary files left"
  umount "$work/disk"
fi

echo "$((failures == 0 ? 1 : 0)) passed, $failures failed"
[ "$failures" -eq 0 ]
