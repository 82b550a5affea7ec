# The translator's memory in the real program: a document whose first line
# has the translator's correction, Translate > Add to Memory, Options > Use
# TransMem, Translate > Start, Ctrl+S. The run gives the correction for the
# first line (the engine alone says something else) and translates the
# second, and user.tmx holds the pair.
#   sh memory_test.sh TAVO DATA_DIR BIN_DIR
tavo=$1
data=$2
bin=$3
. "$(dirname "$0")/session.sh"
desktop_start
export XDG_DATA_HOME="$work/xdg"

kjdd() { printf '%s' "$1" | "$bin/tavo-convert" --data "$data" -f utf-8 -t kjdd; }
{ kjdd "私は駅で友人を待っている。"; printf '\r\n'; kjdd "雨が降った。"; printf '\r\n'; } >"$work/m.jpn"
{ kjdd "朋友，我在车站等你。"; printf '\r\n\r\n'; } >"$work/m.chn"
want="朋友，我在车站等你。"
utf8() { "$bin/tavo-convert" --data "$data" -f kjdd -t utf-8 "$1"; }

desktop_run "$tavo" "$work/m.jpn"
main=$(desktop_window "m.jpn")
sleep 0.5
desktop_keys "$main" alt+t m
i=0
while [ ! -s "$XDG_DATA_HOME/tavo/tm/user.tmx" ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
[ -s "$XDG_DATA_HOME/tavo/tm/user.tmx" ] || fail "Add to Memory wrote no user.tmx"
grep -q "朋友，我在车站等你。" "$XDG_DATA_HOME/tavo/tm/user.tmx" || fail "user.tmx lacks the correction"
desktop_shot "$work/added.png"
desktop_keys "$main" alt+o Up Return
desktop_keys "$main" alt+t s
sleep 3
desktop_keys "$main" ctrl+s
i=0
# The engine writes Chinese in its own codes: the lines are compared as text.
while [ "$(utf8 "$work/m.chn" | head -n 1 | tr -d '\r')" != "$want" ] && [ $i -lt 50 ]; do
  sleep 0.1; i=$((i + 1))
done
first=$(utf8 "$work/m.chn" | head -n 1 | tr -d '\r')
second=$(utf8 "$work/m.chn" | sed -n 2p | tr -d '\r')
[ "$first" = "$want" ] || fail "first line '$first', expected the correction '$want'"
[ -n "$second" ] || fail "the second line was not translated"
desktop_shot "$work/memory.png"
[ $failures -eq 0 ] || { cat "$work/program.err" >&2; exit 1; }
echo "memory: ok"
