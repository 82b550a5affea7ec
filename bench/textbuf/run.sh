#!/usr/bin/env bash
# The text buffer against its peers on real Japanese text (Debian's
# manpages-ja): ReadText of a 50 MB Shift JIS file against iconv | wc -l,
# FindNext across 10 MB against grep -F -c, and the time per key of typing in
# a 100,000-line buffer. Ratios are printed.
#
# usage: bench/textbuf/run.sh [BUILD_DIR]   (default: build; an optimised build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
bench=$build/bin/textbuf_bench
[ -x "$bench" ] || { echo "run.sh: build $bench first (cmake --build $build)" >&2; exit 1; }
[ -d /usr/share/man/ja ] || { echo "run.sh: needs Debian's manpages-ja" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Every Japanese manual page in Shift JIS (what Shift JIS cannot hold is
# dropped), repeated to 50 MB.
find /usr/share/man/ja -name '*.gz' | sort | xargs zcat |
  iconv -c -f UTF-8 -t SHIFT_JIS 2>/dev/null > "$work/pages.sjis" || true
: > "$work/text.sjis"
while [ "$(stat -c %s "$work/text.sjis")" -lt 50000000 ]; do cat "$work/pages.sjis" >> "$work/text.sjis"; done
head -c 50000000 "$work/text.sjis" > "$work/text50.sjis"
# Cut at the last line break so that no character is split.
head -n "$(($(wc -l < "$work/text50.sjis")))" "$work/text50.sjis" > "$work/text.sjis"
echo "corpus: $(stat -c %s "$work/text.sjis") bytes of Shift JIS, $(wc -l < "$work/text.sjis") lines"
"$bench" "$work/text.sjis" "$work"
