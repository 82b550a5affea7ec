#!/bin/sh
# Translate > Start through the menu's mnemonics on the sample document with
# the real engine, then File > Save with Ctrl+S: the saved target and map
# files are exactly what tavo-translate makes of the same document, so every
# source line has its translation and its alignment, and the source file
# keeps its text.
#   sh translate_run.sh TAVO DATA_DIR BIN_DIR
tavo=$1 data=$2 bin=$3
. "$(dirname "$0")/session.sh"

# The reference: tavo-translate on a copy of the sample.
mkdir -p "$work/ref" "$work/doc"
cp "$data/samples/sample.jpn" "$work/ref/sample.jpn"
cp "$data/samples/sample.jpn" "$work/doc/sample.jpn"
"$bin/tavo-translate" --data "$data" "$work/ref/sample.jpn" 2>/dev/null ||
  { echo "FAIL: tavo-translate failed"; exit 1; }
lines=$(tr -cd '\n' <"$work/ref/sample.jpn" | wc -c)
[ "$(tr -cd '\n' <"$work/ref/sample.chn" | wc -c)" -eq "$lines" ] ||
  fail "the reference target does not have one line per source line"

desktop_start
desktop_run "$tavo" "$work/doc/sample.jpn"
window=$(desktop_window "sample.jpn")
sleep 1
[ ! -e "$work/doc/sample.chn" ] || fail "a target file exists before the run"

# Alt+T opens Translate, S is Start.
desktop_keys "$window" alt+t s
# The run is over when a save writes the whole translation; every try saves
# with Ctrl+S, as the user does once the run has ended.
done=0 i=0
while [ $i -lt 60 ]; do
  i=$((i + 1))
  sleep 0.5
  desktop_keys "$window" ctrl+s
  if cmp -s "$work/doc/sample.chn" "$work/ref/sample.chn" &&
     cmp -s "$work/doc/sample.map" "$work/ref/sample.map"; then
    done=1
    break
  fi
done
desktop_shot "$work/after.png"
[ $done -eq 1 ] || fail "the saved target and map files never matched tavo-translate's"
# The saved source has the same text: the lines, whatever their ends.
tr -d '\r' <"$work/doc/sample.jpn" | cmp -s - "$work/ref/sample.jpn" ||
  fail "the source file changed"
# Translate > Start is available again: a second run through the tool bar
# key path gives the same target (Alt+T, S once more, then save).
desktop_keys "$window" alt+t s
sleep 2
desktop_keys "$window" ctrl+s
cmp -s "$work/doc/sample.chn" "$work/ref/sample.chn" || fail "a second run gave another target"

[ $failures -eq 0 ] || exit 1
echo "translate_run: the program's run matches tavo-translate on $lines lines"
