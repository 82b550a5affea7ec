#!/usr/bin/env bash
# The long runs of the adversarial sweep, too slow for the default CTest run:
#   1. kill -9 of tavo-translate at random moments of its store, KILLS times
#      on a 50,000-line document: afterwards the target and map are each the
#      old complete file or the new complete one, and once the set is opened
#      again (as every reader opens it) both are of the same store;
#   2. a full disk (a 1 MB tmpfs when this user may mount one, else a file
#      size limit): the old files are kept and the failure is reported;
#   3. 8 tavo-translate at once on different documents and on the same one;
#   4. tavo-convert and tavo-keys on a 200 MB input: peak memory against the
#      input size.
#   long_sweep.sh BIN_DIR DATA_DIR ENGINE_DIR [KILLS [LINES [BIG]]]
# KILLS (100), LINES of the document (50000) and BIG (1: the 200 MB runs,
# 0: none) make the short version that CTest runs.
set -u
bin=$1 data=$2 engine=$3 kills=${4:-100} lines=${5:-50000} big=${6:-1}
. "$(dirname "$0")/../support/script_support.sh"
export LD_LIBRARY_PATH=$engine ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
translate() { "$bin/tavo-translate" --data "$data" --coding sjis "$@"; }

# Two versions of a LINES-line Shift JIS document, and their complete sets.
make_doc() {  # make_doc FILE SEED
  python3 - "$1" "$2" "$lines" <<'PY'
import random, sys
random.seed(int(sys.argv[2]))
kana = [chr(c) for c in range(0x3042, 0x3093)]
with open(sys.argv[1], "w", encoding="shift_jis", newline="") as f:
    # Lines of different lengths in each version, so that their maps differ.
    for i in range(int(sys.argv[3])):
        n = random.randint(5, 40)
        f.write("".join(random.choice(kana) for _ in range(n)) + "。\r\n")
PY
}
mkdir -p "$work/ref" "$work/kill"
for v in a b; do
  make_doc "$work/ref/$v.txt" "$([ $v = a ] && echo 1 || echo 2)"
  translate "$work/ref/$v.txt" 2> /dev/null || fail "reference run $v"
done

cmp -s "$work/ref/a.map" "$work/ref/b.map" && fail "the two versions have the same map"

# --- 1. Kills during the store. ---
cp "$work/ref/a.txt" "$work/kill/doc.txt"
cp "$work/ref/a.chn" "$work/kill/doc.chn"
cp "$work/ref/a.map" "$work/kill/doc.map"
old=a intact=0 new=0 mixed=0 raw_mixed=0 broken=0 leftovers=0
for ((i = 1; i <= kills; i++)); do
  next=$([ $old = a ] && echo b || echo a)
  cp "$work/ref/$next.txt" "$work/kill/doc.txt"
  # The program itself in the background (not a subshell), so that the
  # kill reaches it.
  "$bin/tavo-translate" --data "$data" --coding sjis "$work/kill/doc.txt" 2> "$work/kill/progress" &
  pid=$!
  # Wait for the last line to be translated, then kill during the store.
  while kill -0 $pid 2> /dev/null && ! grep -q "line $lines/$lines" "$work/kill/progress"; do
    sleep 0.02
  done
  # A store of 50,000 lines takes a few hundred milliseconds here.
  sleep "0.$(printf '%03d' $((RANDOM % (lines / 125 + 1))))"
  kill -9 $pid 2> /dev/null
  wait $pid 2> /dev/null
  tmp=$(ls "$work/kill" | grep -c 'tmp-')
  leftovers=$((leftovers + (tmp > 0 ? 1 : 0)))
  which_files() {
    chn=none map=none
    for v in a b; do
      cmp -s "$work/kill/doc.chn" "$work/ref/$v.chn" && chn=$v
      cmp -s "$work/kill/doc.map" "$work/ref/$v.map" && map=$v
    done
  }
  which_files
  [ $chn != $map ] && raw_mixed=$((raw_mixed + 1))
  # A reader opens the set: a store cut short between its renames is
  # finished first.
  "$bin/tavo-translate" --data "$data" --coding sjis --export-memory "$work/kill/read.tmx" \
    "$work/kill/doc.txt" 2> /dev/null || fail "kill $i: the set does not open"
  which_files
  if [ $chn = none ] || [ $map = none ]; then
    broken=$((broken + 1)); fail "kill $i: a half-written file (target $chn, map $map)"
  elif [ $chn != $map ]; then
    mixed=$((mixed + 1)); fail "kill $i: the opened set has target $chn beside map $map"
  elif [ $chn = $old ]; then
    intact=$((intact + 1))
  else
    new=$((new + 1))
  fi
  [ $chn != none ] && old=$chn
done
# The next complete store leaves no temporary file behind.
translate "$work/kill/doc.txt" 2> /dev/null || fail "store after the kills"
[ "$(ls "$work/kill" | grep -c 'tmp-\|\.saving')" -eq 0 ] || fail "temporary files left after a complete store"
echo "kills: $kills; old set intact $intact, new set complete $new, target and map of different stores $mixed once opened ($raw_mixed on disk before the open), half-written $broken; kills that left temporary files $leftovers (all removed by the next store)"

# --- 2. A full disk. ---
disk=$work/disk
mkdir -p "$disk"
if mount -t tmpfs -o size=1m tmpfs "$disk" 2> /dev/null; then
  head -n 500 "$work/ref/a.txt" > "$disk/d.txt"
  translate "$disk/d.txt" 2> /dev/null || fail "small document on the tmpfs"
  cp "$disk/d.chn" "$work/d.chn.old"; cp "$disk/d.map" "$work/d.map.old"
  head -c 2000000 /dev/zero > "$disk/filler" 2> /dev/null  # fills the disk
  translate "$disk/d.txt" 2> "$work/err"
  status=$?
  [ $status -eq 1 ] || fail "full disk: tavo-translate exit $status"
  grep -q "No space left" "$work/err" || fail "full disk: $(tail -1 "$work/err")"
  cmp -s "$disk/d.chn" "$work/d.chn.old" && cmp -s "$disk/d.map" "$work/d.map.old" ||
    fail "full disk: the old target or map changed"
  rm -f "$disk/filler"
  cp "$disk/d.txt" "$work/d.txt.old"
  head -c 2000000 /dev/zero > "$disk/filler" 2> /dev/null
  "$bin/tavo-convert" --data "$data" -f sjis -t unicode -o "$disk/d.txt" "$disk/d.txt" 2> "$work/err"
  [ $? -eq 1 ] || fail "full disk: tavo-convert onto itself did not fail"
  cmp -s "$disk/d.txt" "$work/d.txt.old" || fail "full disk: tavo-convert damaged its input"
  [ "$(ls "$disk" | grep -c 'tmp-')" -eq 0 ] || fail "full disk: temporary files left"
  echo "full disk (1 MB tmpfs): tavo-translate and tavo-convert exit 1, \"$(tail -1 "$work/err" | cut -c1-100)\", old files kept"
  umount "$disk"
else
  echo "full disk: no tmpfs could be mounted; the CTest runs use a file size limit instead"
fi

# --- 3. Eight at once. ---
mkdir -p "$work/many"
for n in 1 2 3 4 5 6 7 8; do head -c 320000 "$work/ref/a.txt" > "$work/many/d$n.txt"; done
pids=""
for n in 1 2 3 4 5 6 7 8; do
  "$bin/tavo-translate" --data "$data" --coding sjis "$work/many/d$n.txt" 2> /dev/null &
  pids="$pids $!"
done
ok=0; for p in $pids; do wait $p && ok=$((ok + 1)); done
for n in 2 3 4 5 6 7 8; do
  cmp -s "$work/many/d1.chn" "$work/many/d$n.chn" && cmp -s "$work/many/d1.map" "$work/many/d$n.map" ||
    fail "eight documents: d$n differs"
done
cp "$work/ref/a.txt" "$work/many/same.txt"
pids=""
for n in 1 2 3 4 5 6 7 8; do
  "$bin/tavo-translate" --data "$data" --coding sjis "$work/many/same.txt" 2> /dev/null &
  pids="$pids $!"
done
same=0; for p in $pids; do wait $p && same=$((same + 1)); done
cmp -s "$work/many/same.chn" "$work/ref/a.chn" && cmp -s "$work/many/same.map" "$work/ref/a.map" ||
  fail "eight on one document: the set is not complete"
[ "$(ls "$work/many" | grep -c 'tmp-')" -eq 0 ] || fail "eight at once: temporary files left"
echo "eight at once: $ok/8 different documents done, $same/8 on the same document done, sets complete"

# --- 4. 200 MB. ---
[ "$big" = 1 ] && python3 - "$work/big.txt" <<'PY'
import sys
line = ("あいうえおかきくけこ" * 30 + "\r\n").encode("shift_jis")
with open(sys.argv[1], "wb") as f:
    n = 0
    while n < 200_000_000:
        f.write(line); n += len(line)
PY
if [ "$big" = 1 ]; then
  size=$(stat -c %s "$work/big.txt")
  peak() { /usr/bin/time -f %M "$@" 2>&1 > /dev/null | tail -1; }
  kb=$(peak "$bin/tavo-convert" --data "$data" -f sjis -t utf8 -o "$work/big.out" "$work/big.txt")
  echo "200 MB: tavo-convert peak $((kb / 1024)) MB for $((size / 1048576)) MB input (factor $(echo "scale=2; $kb * 1024 / $size" | bc))"
  kb=$(peak "$bin/tavo-keys" --data "$data" --coding sjis "$work/big.txt" /dev/null)
  echo "200 MB: tavo-keys peak $((kb / 1024)) MB (factor $(echo "scale=2; $kb * 1024 / $size" | bc))"
  rm -f "$work/big.txt" "$work/big.out"
fi

echo "$((failures == 0 ? 1 : 0)) passed, $failures failed"
[ "$failures" -eq 0 ]
