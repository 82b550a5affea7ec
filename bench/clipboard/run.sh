#!/bin/sh
# Runs the clipboard benchmark on the current X display, or on a private
# Xvfb when none is set.
#   bench/clipboard/run.sh [BUILD_DIR] [--rounds N]
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
[ $# -gt 0 ] && shift
bench=$build/bin/bench_clipboard
[ -x "$bench" ] || { echo "run.sh: $bench is missing; build first" >&2; exit 1; }
if [ -n "${DISPLAY:-}" ]; then
  exec "$bench" "$@"
fi
exec xvfb-run -a -s "-screen 0 1280x900x24 -nolisten tcp" "$bench" "$@"
