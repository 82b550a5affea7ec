#!/usr/bin/env bash
# Every tool on inputs that are not what it expects: empty, binary, a 1 MB
# line, a directory, a FIFO, /dev/zero, a missing or unreadable file, and
# paths with spaces, newlines and bytes that are not UTF-8. Each run must end
# within its time with exit 0 only on success and a clear message otherwise
# (never "Success", never a signal).
#   sweep_test.sh BIN_DIR DATA_DIR
set -u
bin=$1
data=$2
. "$(dirname "$0")/../support/script_support.sh"

# What each tool is run as; INPUT and OUT are filled in.
tool_command() {
  case $1 in
    convert)   echo "tavo-convert --data $data -f utf8 -t sjis INPUT -o OUT" ;;
    keys)      echo "tavo-keys --data $data --coding utf8 INPUT /dev/null" ;;
    translate) echo "tavo-translate --data $data --coding utf8 INPUT" ;;
    render)    echo "tavo-render --data $data --coding utf8 INPUT OUT" ;;
    ime)       echo "tavo-ime --data $data INPUT" ;;
  esac
}

# run TOOL INPUT: runs the tool with a time limit; sets status and err.
run() {
  local tool=$1 input=$2 out="$work/out-$1"
  local -a words
  read -r -a words <<< "$(tool_command "$tool")"
  local -a argv=()
  for w in "${words[@]}"; do
    case $w in
      INPUT) argv+=("$input") ;;
      OUT) argv+=("$out") ;;
      tavo-*) argv+=("$bin/$w") ;;
      *) argv+=("$w") ;;
    esac
  done
  timeout 60 "${argv[@]}" < /dev/null > "$work/stdout" 2> "$work/stderr"
  status=$?
  err=$(cat "$work/stderr")
}

# check TOOL CASE EXPECTED: EXPECTED is 0, "fail" (1 or 2 with a message)
# or "any" (0, or a failure with a message).
check() {
  local tool=$1 name=$2 expected=$3
  if [ $status -ge 124 ]; then
    # Which it was, so that a failure on a loaded machine tells its cause.
    local why="exit status $status"
    [ $status -eq 124 ] && why="still running after 60 s"
    [ $status -gt 128 ] && why="ended by SIG$(kill -l $((status - 128)) 2>/dev/null)"
    fail "$tool, $name: $why: $err"
  elif [ "$expected" = 0 ] && [ $status -ne 0 ]; then
    fail "$tool, $name: exit status $status: $err"
  elif [ "$expected" = fail ] && [ $status -eq 0 ]; then
    fail "$tool, $name: succeeded"
  elif [ $status -ne 0 ] && [ -z "$err" ]; then
    fail "$tool, $name: exit status $status without a message"
  elif printf '%s' "$err" | grep -q "Success"; then
    fail "$tool, $name: message says Success: $err"
  fi
}

mkdir -p "$work/in"
: > "$work/in/empty"
cp /bin/ls "$work/in/binary"
head -c 1048576 /dev/zero | tr '\0' 'a' > "$work/in/long-line"
mkdir "$work/in/directory"
mkfifo "$work/in/fifo"
printf 'text\n' > "$work/in/with space"
printf 'text\n' > "$work/in/with
newline"
printf 'text\n' > "$work/in/$(printf 'bad\377name')"
printf 'text\n' > "$work/in/unreadable"
chmod 000 "$work/in/unreadable"

# case name | input | expected per tool: convert keys translate render ime
cases=(
  "empty|$work/in/empty|0 0 0 any 0"
  "binary|$work/in/binary|0 fail fail any fail"
  "1 MB line|$work/in/long-line|0 0 0 any fail"
  "directory|$work/in/directory|fail fail fail fail fail"
  "FIFO without a writer|$work/in/fifo|fail fail fail fail fail"
  "/dev/zero|/dev/zero|fail fail fail fail fail"
  "missing|$work/in/missing|fail fail fail fail fail"
  "space in the name|$work/in/with space|0 0 0 0 any"
  "newline in the name|$work/in/with
newline|0 0 0 0 any"
  "non-UTF-8 name|$work/in/$(printf 'bad\377name')|0 0 0 0 any"
)
[ "$(id -u)" -ne 0 ] && cases+=("unreadable|$work/in/unreadable|fail fail fail fail fail")

tools=(convert keys translate render ime)
for entry in "${cases[@]}"; do
  name=${entry%%|*}; rest=${entry#*|}
  input=${rest%|*}; expected=${rest##*|}
  read -r -a wants <<< "$expected"
  for i in "${!tools[@]}"; do
    run "${tools[$i]}" "$input"
    check "${tools[$i]}" "$name" "${wants[$i]}"
  done
done

# The messages name the trouble.
run convert "$work/in/directory"; printf '%s' "$err" | grep -q "Is a directory" || fail "directory: $err"
run keys "$work/in/fifo"; printf '%s' "$err" | grep -q "Invalid argument" || fail "FIFO: $err"
run keys "$work/in/binary"; printf '%s' "$err" | grep -q "not a text file" || fail "binary: $err"

# Standard input that never ends is read to a bound, then refused.
timeout 60 "$bin/tavo-convert" --data "$data" -f utf8 -t sjis < /dev/zero > /dev/null 2> "$work/stderr"
status=$?; err=$(cat "$work/stderr")
check convert "standard input /dev/zero" fail
printf '%s' "$err" | grep -q "too large" || fail "/dev/zero on standard input: $err"

# Output that cannot be written: a full device, a closed standard output.
printf 'text\n' > "$work/in/small"
for tool in convert render; do
  timeout 60 "$bin/tavo-$tool" --data "$data" $( [ $tool = convert ] && echo "-f utf8 -t sjis" || echo "--coding utf8") "$work/in/small" $( [ $tool = convert ] && echo "-o" ) /dev/full 2> "$work/stderr"
  status=$?; err=$(cat "$work/stderr"); check "$tool" "output /dev/full" fail
done
timeout 60 "$bin/tavo-convert" --data "$data" -f utf8 -t sjis "$work/in/small" > /dev/full 2> "$work/stderr"
status=$?; err=$(cat "$work/stderr"); check convert "standard output /dev/full" fail
timeout 60 "$bin/tavo-keys" --data "$data" "$work/in/small" /dev/null > /dev/full 2> "$work/stderr"
status=$?; err=$(cat "$work/stderr"); check keys "standard output /dev/full" fail

timeout 60 "$bin/tavo-keys" --data "$data" "$work/in/small" /dev/null >&- 2> "$work/stderr"
status=$?; err=$(cat "$work/stderr"); check keys "standard output closed" fail
timeout 60 "$bin/tavo-convert" --data "$data" -f utf8 -t sjis "$work/in/small" >&- 2> "$work/stderr"
status=$?; err=$(cat "$work/stderr"); check convert "standard output closed" fail

echo "$((failures == 0 ? 1 : 0)) passed, $failures failed"
[ "$failures" -eq 0 ]
