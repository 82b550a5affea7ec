#!/usr/bin/env bash
# The installation data damaged one file at a time (each code table, font,
# input-method table, the dictionary, the engine's lexicon and a translation
# memory; truncated, emptied, corrupted, missing): no tool crashes or hangs,
# every failure comes with a message, a damaged code table is refused by
# name, and the program still starts.
# Run as: bash damaged_data_test.sh BIN_DIR DATA_DIR
set -u
bin=$1
data=$2
. "$(dirname "$0")/../support/script_support.sh"
export ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0
export XDG_DATA_HOME=$work/xdg  # no per-user hanyin copy
export QT_QPA_PLATFORM=offscreen

cp -r "$data" "$work/good"
mkdir -p "$work/good/tm"
cat >"$work/good/tm/memory.tmx" <<'TMX'
<?xml version="1.0" encoding="UTF-8"?>
<tmx version="1.4"><header srclang="ja"/><body>
<tu><tuv xml:lang="ja"><seg>猫です。</seg></tuv><tuv xml:lang="zh"><seg>是猫。</seg></tuv></tu>
</body></tmx>
TMX
printf '猫です。\n' | "$bin/tavo-convert" -f utf8 -t kjdd -o "$work/doc.jpn" --data "$work/good" ||
  fail "the document was not made"

files="qv_code_gbk.txt qv_code_kjdd.txt qv_code_half_kana.txt words.dic lexicon/induced.tsv
  tm/memory.tmx"
for name in char8x16 chr12x24 gbk16x16 gbk24x24 kan16x16 kan24x24 pinyin hanyin wbzx roma; do
  files="$files IME&Fonts/$name"
done

# damage HOW FILE: FILE truncated to half, emptied, every byte changed, or
# removed. A new file takes its place, so the hard-linked copies stay whole.
damage() {
  case $1 in
    truncated) head -c $(($(wc -c <"$2") / 2)) "$2" >"$2.new" && mv "$2.new" "$2" ;;
    emptied) rm "$2" && : >"$2" ;;
    corrupted) tr '\000-\377' '\200-\377\000-\177' <"$2" >"$2.new" && mv "$2.new" "$2" ;;
    missing) rm "$2" ;;
  esac
}

# ends_well CASE PROGRAM RC ERR: exit 0, or 1 with a message; never a crash
# (ASan ends with 1 too, but says so), a hang or a usage error.
ends_well() {
  case $3 in
    0) ;;
    1) [ -s "$4" ] || fail "$1: $2 failed without a message" ;;
    124) fail "$1: $2 hangs" ;;
    *) fail "$1: $2 ended with $3: $(head -c 300 "$4")" ;;
  esac
  if grep -q "Sanitizer\|runtime error" "$4"; then fail "$1: $2: $(grep -m1 "Sanitizer\|runtime error" "$4")"; fi
}

check_case() {  # check_case HOW FILE
  how=$1 file=$2
  id="$how $file"
  dir=$work/case.$how.$(printf '%s' "$file" | tr -c 'A-Za-z0-9' _)
  cp -al "$work/good" "$dir/"
  damage "$how" "$dir/$file"
  err=$dir.err
  printf 'abc' | timeout 30 "$bin/tavo-convert" --data "$dir" -f utf8 -t gbk >"$dir.out" 2>"$err"
  rc=$?
  ends_well "$id" tavo-convert $rc "$err"
  case $file in
    qv_code_*)
      [ $rc -eq 1 ] || fail "$id: tavo-convert accepted the tables"
      grep -q "${file}\|code tables not found" "$err" || fail "$id: message does not name $file: $(cat "$err")" ;;
    *) [ $rc -eq 0 ] && [ "$(cat "$dir.out")" = abc ] || fail "$id: tavo-convert gave '$(cat "$dir.out")'" ;;
  esac
  printf 'select 1\ntype ni\nshow\n' | timeout 30 "$bin/tavo-ime" --data "$dir" >/dev/null 2>"$err"
  ends_well "$id" tavo-ime $? "$err"
  timeout 30 "$bin/tavo-render" --data "$dir" --text '翻訳 Tavo' "$dir.png" >/dev/null 2>"$err"
  ends_well "$id" tavo-render $? "$err"
  printf 'key 1044\ntype !\nshow\n' | timeout 30 "$bin/tavo-keys" --data "$dir" "$work/doc.jpn" >/dev/null 2>"$err"
  ends_well "$id" tavo-keys $? "$err"
  cp "$work/doc.jpn" "$dir.jpn"
  timeout 60 "$bin/tavo-translate" --data "$dir" --tm "$dir.jpn" >/dev/null 2>"$err"
  ends_well "$id" tavo-translate $? "$err"
  if [ -x "$bin/tavo" ]; then
    # The program starts, shows the document and ends by itself.
    printf '[Software\\Veldane\\Tavo System\\Settings]\nInstallPath=%s\n' "$dir" >"$dir.ini"
    TAVO_MACHINE_SETTINGS=$dir.ini timeout 60 "$bin/tavo" --screenshot "$dir.shot.png" "$work/doc.jpn" \
      >"$dir.tavo" 2>"$err"
    rc=$?
    [ $rc -eq 0 ] || fail "$id: tavo did not start (exit $rc): $(head -c 300 "$err")"
    grep -q '^upper-pane' "$dir.tavo" || fail "$id: tavo showed no pane"
    case $file in
      qv_code_*)
        grep -q "$file\|code tables" "$err" || fail "$id: tavo said nothing of $file"
        # A damaged table is shown to the user too (printed here: nobody answers).
        [ "$how" = missing ] || grep -q "The code tables are damaged" "$err" ||
          fail "$id: tavo showed no message" ;;
    esac
  fi
  rm -rf "$dir"
}

for file in $files; do
  # The four damages of one file side by side.
  for how in truncated emptied corrupted missing; do
    check_case "$how" "$file" >"$work/result.$how" 2>&1 &
  done
  wait
  for how in truncated emptied corrupted missing; do
    cat "$work/result.$how"
    failures=$((failures + $(grep -c '^FAIL' "$work/result.$how")))
  done
done

[ $failures -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "damaged data: ok"
