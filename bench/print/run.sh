#!/usr/bin/env bash
# Printing a 5,000-line Japanese document to PDF: tavo --print-to (its own
# bitmap glyphs, 168 units per inch) against a plain QTextDocument::print
# program on the same text as UTF-8, in one run. Both are whole processes
# started from the shell, on Qt's offscreen platform. Prints the best of
# five wall-clock times, the ratio tavo/peer (goal: at most 1.0), the PDF
# sizes and page counts.
#
# usage: bench/print/run.sh [BUILD_DIR]   (default: build; an optimised build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
tavo=$build/bin/tavo
peer=$build/bin/bench_print_peer
convert=$build/bin/tavo-convert
for program in "$tavo" "$peer" "$convert"; do
  [ -x "$program" ] || { echo "run.sh: build $program first (cmake --build $build)" >&2; exit 1; }
done
[ -d /usr/share/man/ja ] || { echo "run.sh: needs Debian's manpages-ja" >&2; exit 1; }
command -v pdfinfo >/dev/null || { echo "run.sh: needs pdfinfo (poppler-utils)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/runtime" && chmod 700 "$work/runtime"
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/runtime" HOME="$work"
# The text: Japanese manual pages reduced to ASCII and JIS X 0208 (by way of
# ISO-2022-JP), lines of at most 80 characters, the first 5,000 of them.
find /usr/share/man/ja -name '*.gz' | sort | xargs zcat |
  iconv -c -f UTF-8 -t ISO-2022-JP 2>/dev/null | iconv -f ISO-2022-JP -t UTF-8 |
  awk 'length($0) <= 80' | head -n 5000 > "$work/text.utf8" || true
"$convert" -f utf-8 -t kjdd -o "$work/text.jpn" "$work/text.utf8"
echo "text: $(grep -c '' "$work/text.utf8") lines, $(wc -c < "$work/text.utf8") bytes of UTF-8"

. bench/common/best_time.sh

t_tavo=$(best "$tavo" --print-to "$work/tavo.pdf" "$work/text.jpn" 2>/dev/null)
t_peer=$(best "$peer" "$work/text.utf8" "$work/peer.pdf" 2>/dev/null)
pages() { pdfinfo "$1" | sed -n 's/^Pages: *//p'; }
printf 'tavo --print-to          %6.3f s  %9d bytes  %4d pages\n' "$t_tavo" \
  "$(wc -c < "$work/tavo.pdf")" "$(pages "$work/tavo.pdf")"
printf 'QTextDocument::print     %6.3f s  %9d bytes  %4d pages\n' "$t_peer" \
  "$(wc -c < "$work/peer.pdf")" "$(pages "$work/peer.pdf")"
printf 'time ratio tavo/peer     %6.2f  (goal <= 1.0)\n' "$(echo "$t_tavo / $t_peer" | bc -l)"
printf 'size ratio tavo/peer     %6.2f\n' \
  "$(echo "$(wc -c < "$work/tavo.pdf") / $(wc -c < "$work/peer.pdf")" | bc -l)"
