#!/usr/bin/env bash
# tavo-keys on 48 MB of real Japanese text (Debian's manpages-ja in Shift
# JIS, repeated): what printing the state costs against what reading the
# file costs, in one run. A run with one `show` more prints the state twice;
# the difference of the two runs is one printing, the rest of a plain run is
# the reading. Prints the best of five wall-clock times, the ratio
# printing/reading (goal below 1) and each run's peak resident memory.
#
# usage: bench/keys/run.sh [BUILD_DIR]   (default: build; an optimised build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
keys=$build/bin/tavo-keys
[ -x "$keys" ] || { echo "run.sh: build $keys first (cmake --build $build)" >&2; exit 1; }
[ -d /usr/share/man/ja ] || { echo "run.sh: needs Debian's manpages-ja" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. bench/common/manpages.sh
sjis_pages "$work/text.sjis" 48000000
echo "corpus: $(stat -c %s "$work/text.sjis") bytes of Shift JIS, $(wc -l < "$work/text.sjis") lines"
: > "$work/none.keys"
echo show > "$work/show.keys"

. bench/common/best_time.sh

once=$(best "$keys" --coding shift_jis "$work/text.sjis" "$work/none.keys")
twice=$(best "$keys" --coding shift_jis "$work/text.sjis" "$work/show.keys")
printing=$(echo "$twice - $once" | bc -l)
reading=$(echo "$once - $printing" | bc -l)
peak() { { /usr/bin/time -f %M "$@" > /dev/null; } 2>&1 | tail -n 1; }
printf '%-28s %10.4f s\n' "read + print once" "$once" "read + print twice" "$twice"
printf '%-28s %10.4f s\n' "printing (the difference)" "$printing" "reading (the rest)" "$reading"
printf '%-28s %10.2f\n' "printing / reading" "$(echo "$printing / $reading" | bc -l)"
printf '%-28s %10d KiB\n' "peak memory, printed once" "$(peak "$keys" --coding shift_jis "$work/text.sjis" "$work/none.keys")"
printf '%-28s %10d KiB\n' "peak memory, printed twice" "$(peak "$keys" --coding shift_jis "$work/text.sjis" "$work/show.keys")"
