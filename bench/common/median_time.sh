# Sourced by the benchmark scripts (bash).
# median_pair RUNS A... -- B...: runs command A and command B in turn, RUNS
# times (so that both meet the same load of a shared machine), their
# standard output dropped. Prints four numbers in seconds: the median
# wall-clock time of A, of B, and the median processor time (user + system)
# of A, of B.
median_pair() {
  local runs=$1
  shift
  local a=() b=()
  while [ "$1" != "--" ]; do a+=("$1"); shift; done
  shift
  b=("$@")
  local wa=() wb=() ca=() cb=() t
  local TIMEFORMAT='%3R %3U %3S'
  for ((k = 0; k < runs; k++)); do
    t=$( { time "${a[@]}" > /dev/null; } 2>&1 | tail -n 1)
    set -- $t
    wa+=("$1")
    ca+=("$(echo "$2 + $3" | bc -l)")
    t=$( { time "${b[@]}" > /dev/null; } 2>&1 | tail -n 1)
    set -- $t
    wb+=("$1")
    cb+=("$(echo "$2 + $3" | bc -l)")
  done
  median_of() { printf '%s\n' "$@" | sort -g | sed -n "$((($# + 1) / 2))p"; }
  echo "$(median_of "${wa[@]}") $(median_of "${wb[@]}") $(median_of "${ca[@]}") $(median_of "${cb[@]}")"
}
