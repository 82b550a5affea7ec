#!/usr/bin/env bash
# tavo-convert against iconv on the same real Japanese text (Debian's
# manpages-ja, over 10 MB), in one run. For every pair of codings it runs the
# two in turn RUNS times (default 7) and prints the median wall-clock and
# processor times of each, their ratios tavo/iconv, and tavo-convert's peak
# resident memory as a multiple of the input's size. The machine may be
# shared: the processor times are the steadier of the two.
#
# usage: bench/convert/run.sh [BUILD_DIR [RUNS]]   (default: build 7)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
runs=${2:-7}
convert=$build/bin/tavo-convert
[ -x "$convert" ] || { echo "run.sh: build $convert first (cmake --build $build)" >&2; exit 1; }
[ -d /usr/share/man/ja ] || { echo "run.sh: needs Debian's manpages-ja" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The corpus: every Japanese manual page, reduced to ASCII and JIS X 0208 (by
# way of ISO-2022-JP, dropping what it lacks), and the same text in the other
# codings. Every conversion below must succeed on it whole.
find /usr/share/man/ja -name '*.gz' | sort | xargs zcat > "$work/raw.utf8"
iconv -c -f UTF-8 -t ISO-2022-JP "$work/raw.utf8" 2>/dev/null > "$work/text.jis" || true
iconv -f ISO-2022-JP -t EUC-JP "$work/text.jis" > "$work/text.euc"
iconv -f EUC-JP -t SHIFT_JIS "$work/text.euc" > "$work/text.sjis"
iconv -f EUC-JP -t UTF-8 "$work/text.euc" > "$work/text.utf8"
iconv -c -f UTF-8 -t GBK "$work/text.utf8" 2>/dev/null > "$work/text.gbk" || true
iconv -f EUC-JP -t UTF-16LE "$work/text.euc" > "$work/text.utf16"
echo "corpus: $(wc -c < "$work/text.euc") bytes of EUC-JP, $(grep -c '' "$work/text.euc") lines"

. bench/common/median_time.sh

printf '%-22s %8s %8s %6s %9s %9s %6s %10s\n' pair "tavo s" "iconv s" ratio "tavo cpu" "iconv cpu" \
  ratio "peak/input"
for pair in "euc-jp shift_jis EUC-JP SHIFT_JIS euc" "shift_jis euc-jp SHIFT_JIS EUC-JP sjis" \
            "euc-jp utf-8 EUC-JP UTF-8 euc" "utf-8 euc-jp UTF-8 EUC-JP utf8" \
            "gbk utf-8 GBK UTF-8 gbk" "utf-16le euc-jp UTF-16LE EUC-JP utf16" \
            "euc-jp utf-16le EUC-JP UTF-16LE euc" "utf-16le utf-8 UTF-16LE UTF-8 utf16" \
            "utf-8 utf-16le UTF-8 UTF-16LE utf8" "iso-2022-jp euc-jp ISO-2022-JP EUC-JP jis" \
            "iso-2022-jp utf-8 ISO-2022-JP UTF-8 jis"; do
  set -- $pair
  input=$work/text.$5
  iconv -f "$3" -t "$4" "$input" > /dev/null || { echo "iconv fails on $input" >&2; exit 1; }
  read -r tw iw tc ic < <(median_pair "$runs" "$convert" -f "$1" -t "$2" "$input" -- \
    iconv -f "$3" -t "$4" "$input")
  peak=$( { /usr/bin/time -f %M "$convert" -f "$1" -t "$2" "$input" > /dev/null; } 2>&1 | tail -n 1)
  memory=$(echo "$peak * 1024 / $(stat -c %s "$input")" | bc -l)
  ratio() { if [ "$(echo "$2 > 0" | bc -l)" = 1 ]; then echo "$1 / $2" | bc -l; else echo 0; fi; }
  printf '%-22s %8.4f %8.4f %6.2f %9.4f %9.4f %6.2f %10.2f\n' "$1->$2" "$tw" "$iw" \
    "$(ratio "$tw" "$iw")" "$tc" "$ic" "$(ratio "$tc" "$ic")" "$memory"
done
