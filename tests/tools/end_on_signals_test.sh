#!/usr/bin/env bash
# A program ended by SIGTERM, SIGINT or SIGHUP leaves none of its shared
# table objects in /dev/shm, ends by that signal, and writes nothing over a
# document it had open.
# Run as: bash end_on_signals_test.sh BIN_DIR DATA_DIR
set -u
bin=$1
data=$2
. "$(dirname "$0")/../support/script_support.sh"
export ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0
# A data folder of its own: its tables are this test's objects alone.
cp -r "$data" "$work/data"
printf '[Software\\Veldane\\Tavo System\\Settings]\nInstallPath=%s\n' "$work/data" >"$work/machine.ini"
export TAVO_MACHINE_SETTINGS=$work/machine.ini
printf 'abc\n' >"$work/doc.jpn"
cp "$work/doc.jpn" "$work/doc.before"

# The shared objects that process $1 has open, once it has them (up to 20 s).
held_objects() {
  for _ in $(seq 100); do
    objects=$(ls -l "/proc/$1/fd" 2>/dev/null | grep -o '/dev/shm/TAVO_CODE_[^ ]*' | sort -u)
    [ "$(printf '%s\n' "$objects" | grep -c TAVO_CODE_)" -ge 3 ] && { printf '%s\n' "$objects"; return; }
    sleep 0.2
  done
}

# end_by SIGNAL NAME COMMAND...: starts COMMAND (its standard input a pipe
# that stays open, so that it waits), sends SIGNAL once it holds the tables.
end_by() {
  signal=$1 name=$2
  shift 2
  mkfifo "$work/in.$name.$signal"
  # A shell starts background commands with SIGINT ignored; a signal that
  # is ignored at start stays ignored (as nohup wants), so undo that here.
  env --default-signal=INT "$@" <"$work/in.$name.$signal" >/dev/null 2>"$work/err.$name.$signal" &
  pid=$!
  exec 9>"$work/in.$name.$signal"  # the writer: the program waits for input
  objects=$(held_objects $pid)
  [ -n "$objects" ] || fail "$name: holds no table objects"
  kill -"$signal" $pid
  wait $pid
  rc=$?
  exec 9>&-
  expected=$((128 + $(kill -l "$signal")))
  [ $rc -eq $expected ] || fail "$name on $signal: exit status $rc, not $expected"
  for object in $objects; do
    [ ! -e "$object" ] || fail "$name on $signal: $object left behind"
  done
}

for signal in TERM INT HUP; do
  end_by $signal tavo-keys "$bin/tavo-keys" "$work/doc.jpn"
  if [ -x "$bin/tavo" ]; then
    QT_QPA_PLATFORM=offscreen end_by $signal tavo "$bin/tavo" "$work/doc.jpn"
  fi
done
cmp -s "$work/doc.jpn" "$work/doc.before" || fail "the document was written"
ls "$work" | grep -q 'tmp' && fail "temporary files left: $(ls "$work")"

[ $failures -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "end on signals: ok"
