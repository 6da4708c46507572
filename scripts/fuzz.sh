#!/usr/bin/env bash
# Runs the fuzz targets of a fuzz build (cmake --preset fuzz), seeded with the
# fixtures and the corpus kept in tests/fuzz/corpus/TARGET.
#
#   scripts/fuzz.sh [BUILD [SECONDS]]
#       Every target for SECONDS (60) at once, one process each, from the
#       seeds alone. Prints executions, executions per second, coverage
#       (cov, ft) and corpus size per target; fails on any finding.
#
#   scripts/fuzz.sh --campaign BUILD EXECUTIONS WORKERS [WORK [SECONDS]]
#       Every target at once with -fork=WORKERS until it has run EXECUTIONS
#       inputs or SECONDS have passed (no limit), in WORK (BUILD/campaign),
#       where logs, corpora and findings stay. Findings are collected and the
#       run goes on; prints executions, cov, ft, corpus, peak memory (all of
#       a target's processes) and findings per target; fails on any finding.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

targets() {
  local target
  for target in "$1"/tests/fuzz/fuzz_*; do
    [ -x "$target" ] && echo "$target"
  done
}

# Fixtures and committed seeds into an empty corpus folder.
seed() {
  local build=$1 name=$2 corpus=$3
  rm -rf "$corpus"
  mkdir -p "$corpus"
  if [ "$name" != fuzz_layout ]; then
    cp "$build"/fixtures/*.o "$build"/fixtures/*.elf "$corpus/" 2>/dev/null || true
  fi
  if [ -d "$root/tests/fuzz/corpus/$name" ]; then
    cp "$root/tests/fuzz/corpus/$name"/* "$corpus/" 2>/dev/null || true
  fi
}

findings() {
  find "$1" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'timeout-*' -o -name 'oom-*' -o -name 'leak-*' \) | wc -l
}

corpus_size() {
  echo "$(find "$1" -type f | wc -l) files, $(du -sk "$1" | cut -f1) KiB"
}

bounded() {
  local build=${1:-build/fuzz} seconds=${2:-60}
  local status=0 pids=() names=() target name work
  for target in $(targets "$build"); do
    name=$(basename "$target")
    work="$build/fuzz-work/$name"
    seed "$build" "$name" "$work/corpus"
    rm -rf "$work/artifacts"
    mkdir -p "$work/artifacts"
    "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$work/artifacts/" "$work/corpus" >"$work/log.txt" 2>&1 &
    pids+=($!)
    names+=("$name")
  done
  if [ ${#pids[@]} -eq 0 ]; then
    echo "fuzz: no targets in $build/tests/fuzz"
    return 1
  fi
  local i log execs rate cov ft
  for i in "${!pids[@]}"; do
    name=${names[$i]}
    work="$build/fuzz-work/$name"
    log="$work/log.txt"
    wait "${pids[$i]}"
    local rc=$?
    execs=$(awk '/stat::number_of_executed_units/ {print $2}' "$log")
    rate=$(awk '/stat::average_exec_per_sec/ {print $2}' "$log")
    cov=$(grep -Eo 'cov: [0-9]+' "$log" | tail -n 1 | cut -d' ' -f2)
    ft=$(grep -Eo 'ft: [0-9]+' "$log" | tail -n 1 | cut -d' ' -f2)
    if [ $rc -eq 0 ] && [ "$(findings "$work/artifacts")" -eq 0 ]; then
      echo "fuzz $name: ${execs:-?} executions, ${rate:-?}/s, cov ${cov:-?}, ft ${ft:-?}," \
           "corpus $(corpus_size "$work/corpus"), no finding"
    else
      echo "fuzz $name: FINDING (exit $rc), see $work/artifacts"
      tail -n 40 "$log"
      status=1
    fi
  done
  return $status
}

# Executions so far from a fork-mode log ("#N: cov: ... ft: ... corp: ...").
fork_field() {
  grep -Eo "^#[0-9]+: cov: [0-9]+ ft: [0-9]+ corp: [0-9]+" "$1" 2>/dev/null | tail -n 1 |
    awk -v f="$2" '{sub("#", "", $1); sub(":", "", $1); v["execs"]=$1; v["cov"]=$3; v["ft"]=$5; v["corp"]=$7; print v[f]}'
}

# Resident memory of a process group in MiB.
group_rss() {
  ps -o rss= -g "$1" 2>/dev/null | awk '{s += $1} END {print int(s / 1024)}'
}

campaign() {
  local build=$1 goal=$2 workers=$3 work=${4:-$1/campaign} limit=${5:-0}
  local pgids=() names=() target name dir
  mkdir -p "$work"
  for target in $(targets "$build"); do
    name=$(basename "$target")
    dir="$work/$name"
    mkdir -p "$dir"
    # A campaign goes on from its own corpus when it is restarted.
    [ -d "$dir/corpus" ] || seed "$build" "$name" "$dir/corpus"
    mkdir -p "$dir/artifacts"
    setsid "$target" -fork="$workers" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
        -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$dir/artifacts/" "$dir/corpus" \
        >"$dir/log.txt" 2>&1 &
    pgids+=($!)
    names+=("$name")
    echo 0 >"$dir/peak-rss-mb"
    date +%s >"$dir/start"
  done
  local running=${#pgids[@]} i execs rss
  while [ "$running" -gt 0 ]; do
    sleep 10
    running=0
    for i in "${!pgids[@]}"; do
      [ -n "${pgids[$i]}" ] || continue
      dir="$work/${names[$i]}"
      rss=$(group_rss "${pgids[$i]}")
      [ "$rss" -gt "$(cat "$dir/peak-rss-mb")" ] && echo "$rss" >"$dir/peak-rss-mb"
      execs=$(fork_field "$dir/log.txt" execs)
      local elapsed=$(( $(date +%s) - $(cat "$dir/start") ))
      if [ "${execs:-0}" -ge "$goal" ] || { [ "$limit" -gt 0 ] && [ "$elapsed" -ge "$limit" ]; } ||
         ! kill -0 "${pgids[$i]}" 2>/dev/null; then
        kill -TERM -- "-${pgids[$i]}" 2>/dev/null
        wait "${pgids[$i]}" 2>/dev/null
        echo $(( $(date +%s) - $(cat "$dir/start") )) >"$dir/seconds"
        pgids[$i]=""
      else
        running=$((running + 1))
      fi
    done
  done
  local status=0 found
  echo "campaign: $(nproc) cores, $workers workers per target, $(date -u +%F)"
  for name in "${names[@]}"; do
    dir="$work/$name"
    found=$(findings "$dir/artifacts")
    echo "campaign $name: $(fork_field "$dir/log.txt" execs) executions in $(cat "$dir/seconds") s," \
         "cov $(fork_field "$dir/log.txt" cov), ft $(fork_field "$dir/log.txt" ft)," \
         "corpus $(corpus_size "$dir/corpus"), peak RSS $(cat "$dir/peak-rss-mb") MiB, findings $found"
    [ "$found" -eq 0 ] || status=1
  done
  return $status
}

if [ "${1:-}" = "--campaign" ]; then
  [ $# -ge 4 ] || { echo "usage: $0 --campaign BUILD EXECUTIONS WORKERS [WORK [SECONDS]]"; exit 2; }
  shift
  campaign "$@"
else
  bounded "$@"
fi
