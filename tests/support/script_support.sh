# Sourced by the shell tests of the command-line tools: a scratch folder
# $work, removed when the test ends, a count of failures with fail(), and
# hex() of a file's bytes.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
hex() { od -An -tx1 -v "$1" | tr -d " \n"; }
