#!/usr/bin/env bash
# The editor pane against QPlainTextEdit on 48 MB of real Japanese text
# (Debian's manpages-ja, repeated): opening to the first painted frame, the
# resident memory that adds, and 200 page-downs. Ratios are printed.
#
# usage: bench/large/run.sh [BUILD_DIR]   (default: build; an optimised build
#                                          configured with -DTAVO_BENCH=ON)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
bench=$build/bin/bench_large
[ -x "$bench" ] || { echo "run.sh: build $bench first (cmake --build $build)" >&2; exit 1; }
[ -d /usr/share/man/ja ] || { echo "run.sh: needs Debian's manpages-ja" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. bench/common/manpages.sh
sjis_pages "$work/text.sjis" 48000000
iconv -f SHIFT_JIS -t UTF-8 "$work/text.sjis" > "$work/text.utf8"
echo "corpus: $(stat -c %s "$work/text.sjis") bytes of Shift JIS, $(wc -l < "$work/text.sjis") lines"
"$bench" "$work/text.sjis" "$work/text.utf8"
