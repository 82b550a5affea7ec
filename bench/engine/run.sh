#!/usr/bin/env bash
# Runs the engine benchmark: chrF of the translation engine against the
# character-conversion engine on data/eval/*.tsv and, domain by domain, on
# the development parts (dev.tsv, dev2.tsv) and the test part of
# data/eval/domains/, with the share of
# kana left in each engine's output; then lines per second of
# both on 10,000 lines of Japanese manual pages (manpages-ja, roff stripped).
#   bench/engine/run.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
bench=$build/bin/engine_bench
real=$build/lib/engines/real/libtavo_engine.so
simple=$build/lib/engines/simple/libtavo_engine.so
for f in "$bench" "$real" "$simple"; do
  [ -e "$f" ] || { echo "run.sh: $f is missing; build first" >&2; exit 1; }
done

for pairs in "$root"/data/eval/*.tsv "$root"/data/eval/domains/*.tsv; do
  echo "== chrF on $(basename "$pairs")"
  "$bench" chrf "$real" "$simple" -- "$pairs"
done

lines=$(mktemp)
trap 'rm -f "$lines"' EXIT
. "$root"/bench/common/manpages.sh
text_lines "$lines" 10000
echo "== speed on $(wc -l < "$lines") lines of manpages-ja"
"$bench" speed "$real" "$simple" -- "$lines"
