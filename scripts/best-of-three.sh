# Sourced by the benchmark scripts.
# best_of_three COMMAND...: the command's best wall time in seconds of three
# runs, its output discarded and its exit status ignored.
best_of_three() {
  local best= start end t
  for _ in 1 2 3; do
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    t=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }')
    best=$(awk -v a="${best:-$t}" -v b="$t" 'BEGIN { print (b < a ? b : a) }')
  done
  echo "$best"
}
