#!/usr/bin/env bash
# The character-conversion engine against OpenCC's jp2t+t2s conversion on the
# same real Japanese text (Debian's manpages-ja), in one run; prints the
# ratio engine/OpenCC. Build without sanitizers for meaningful times.
#
# usage: bench/simple_engine/run.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
bench=$build/bin/simple_engine_bench
[ -x "$bench" ] || { echo "run.sh: build $bench first (cmake --build $build)" >&2; exit 1; }
[ -d /usr/share/man/ja ] || { echo "run.sh: needs Debian's manpages-ja" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
find /usr/share/man/ja -name '*.gz' | sort | head -400 | xargs zcat > "$work/text.utf8"
"$bench" --data "$build/share/tavo" "$work/text.utf8"
