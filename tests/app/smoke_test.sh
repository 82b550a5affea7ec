#!/bin/sh
# Starts the real program under Xvfb on the sample document, takes a
# screenshot and checks that text was painted in the upper pane.
#   smoke_test.sh TAVO SAMPLE.jpn SMOKE_CHECK OUTPUT.png
set -eu
tavo=$1 sample=$2 check=$3 out=$4
rm -f "$out"
report=$(xvfb-run -a -s "-screen 0 1280x1024x24" "$tavo" --screenshot "$out" "$sample")
echo "$report"
geometry=$(echo "$report" | sed -n 's/^upper-pane //p')
[ -n "$geometry" ] || { echo "smoke_test: the program reported no upper pane" >&2; exit 1; }
# shellcheck disable=SC2086
exec "$check" "$out" $geometry
