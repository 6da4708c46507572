#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time, seeded with the
# fixtures (and any corpus kept in tests/fuzz/corpus/TARGET). Fails on any
# finding. For a long campaign: scripts/fuzz.sh build/fuzz 3600
set -uo pipefail
build=${1:-build/fuzz}
seconds=${2:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
status=0
pids=()
names=()
for target in "$build"/tests/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  work="$build/fuzz-work/$name"
  mkdir -p "$work/corpus" "$work/artifacts"
  cp -n "$build"/fixtures/*.o "$build"/fixtures/*.elf "$work/corpus/" 2>/dev/null || true
  [ -d "$root/tests/fuzz/corpus/$name" ] && cp -n "$root/tests/fuzz/corpus/$name"/* "$work/corpus/" 2>/dev/null
  "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$work/artifacts/" "$work/corpus" >"$work/log.txt" 2>&1 &
  pids+=($!)
  names+=("$name")
done
for i in "${!pids[@]}"; do
  name=${names[$i]}
  log="$build/fuzz-work/$name/log.txt"
  if wait "${pids[$i]}"; then
    echo "fuzz $name: $(grep -E 'stat::number_of_executed_units' "$log" | awk '{print $2}') executions, no finding"
  else
    echo "fuzz $name: FINDING"; tail -n 40 "$log"
    status=1
  fi
done
exit $status
