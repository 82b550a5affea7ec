#!/usr/bin/env bash
# tavo-translate on 10,000 lines of Japanese manual pages (Debian's
# manpages-ja) against the translation engine called in a loop on the same
# lines, whole processes in turn; prints the ratio engine loop /
# tavo-translate (goal >= 0.9). Then the same with the character-conversion
# engine, whose lines cost so little that the run's own cost shows.
# Build without sanitizers (configure with -DTAVO_BENCH=ON).
#
# OTHER, when given, is another build's tavo-translate (main's, say): it runs
# in the same rounds with this build's engine and data, so that only the two
# tools differ; its time and ratios are printed too, and the two must write
# the same target and map files.
#
# usage: bench/translate/run.sh [BUILD_DIR [OTHER]]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
other=${2:-}
bench=$build/bin/bench_translate
[ -x "$bench" ] || { echo "run.sh: build $bench first (cmake --build $build)" >&2; exit 1; }
[ -d /usr/share/man/ja ] || { echo "run.sh: needs Debian's manpages-ja" >&2; exit 1; }
compare=()
if [ -n "$other" ]; then
  [ -x "$other" ] || { echo "run.sh: $other is not a program" >&2; exit 1; }
  compare=(--compare "$other")
  # The engine and its data of this build for both tools.
  export TAVO_MACHINE_SETTINGS=$PWD/$build/etc/tavo/machine.ini
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. bench/common/manpages.sh
text_lines "$work/lines.utf8" 10000
echo "== the translation engine"
LD_LIBRARY_PATH=$build/lib "$bench" --data "$build/share/tavo" "${compare[@]}" "$work/lines.utf8"
if [ -e "$build/lib/engines/simple/libtavo_engine.so" ]; then
  echo "== the character-conversion engine"
  LD_LIBRARY_PATH=$build/lib/engines/simple "$bench" --data "$build/share/tavo" "${compare[@]}" \
    "$work/lines.utf8"
fi
