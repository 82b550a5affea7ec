#!/usr/bin/env bash
# The Dictionary command's hand-over to a running lexora (to the word shown)
# and lexora's cold start (to its window), each against starting and showing
# a plain QMessageBox program, in one run on a private X server with a
# window manager. Prints medians and the ratios to the peer.
#
# usage: bench/dictionary/run.sh [BUILD_DIR] [ROUNDS]   (default: build, 7)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(cd "${1:-build}" && pwd)
rounds=${2:-7}
for program in "$build/bin/lexora" "$build/bin/bench_dictionary"; do
  [ -x "$program" ] || { echo "run.sh: build $program first (cmake --build $build)" >&2; exit 1; }
done
. tests/desktop/session.sh
desktop_start
"$build/bin/bench_dictionary" "$build/bin/lexora" --rounds "$rounds"
