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
#       One target after the other on WORKERS processes until it has run
#       about EXECUTIONS inputs or SECONDS have passed (no limit), in WORK
#       (BUILD/campaign), where logs, corpora and findings stay. A finding
#       ends one process and the others go on; prints executions, cov, ft,
#       corpus, peak memory (all of a target's processes) and findings per
#       target; fails on any finding.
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

# Executions of one job's log: its final figure or, for a job that ended on
# a finding and so printed none, its last "#N" line.
job_execs() {
  local final
  final=$(awk '/stat::number_of_executed_units/ {print $2}' "$1")
  if [ -n "$final" ]; then
    echo "$final"
  else
    grep -Eo '^#[0-9]+' "$1" 2>/dev/null | tail -n 1 | tr -d '#' | grep . || echo 0
  fi
}

# Executions of all of a target's jobs.
target_execs() {
  local log sum=0
  for log in "$1"/round-*/fuzz-*.log; do
    [ -f "$log" ] && sum=$((sum + $(job_execs "$log")))
  done
  echo "$sum"
}

# Resident memory of a process group in MiB.
group_rss() {
  ps -o rss= -g "$1" 2>/dev/null | awk '{s += $1} END {print int(s / 1024)}'
}

# One target after the other, each on WORKERS long-lived processes that share
# one corpus folder (-jobs/-workers), each taking in the others' new inputs
# once a minute (rereading a folder of thousands every second, the default,
# cost a tenth of the time). A finding ends its own process; the
# others go on, and when all have ended a new round starts for the
# executions still missing.
campaign() {
  local build=$1 goal=$2 workers=$3 work=${4:-$1/campaign} limit=${5:-0}
  local status=0 target name dir pgid rss found start done before round runs left seconds inited
  mkdir -p "$work"
  echo "campaign: $(nproc) cores, $workers workers per target, $(date -u +%F)"
  for target in $(targets "$build"); do
    name=$(basename "$target")
    dir="$work/$name"
    mkdir -p "$dir"
    # A campaign goes on from its own corpus when it is restarted.
    [ -d "$dir/corpus" ] || seed "$build" "$name" "$dir/corpus"
    mkdir -p "$dir/artifacts"
    rm -rf "$dir"/round-*
    echo 0 >"$dir/peak-rss-mb"
    start=$(date +%s)
    round=0
    done=0
    while [ "$done" -lt "$goal" ]; do
      left=$limit
      if [ "$limit" -gt 0 ]; then
        left=$((limit - ($(date +%s) - start)))
        [ "$left" -gt 0 ] || break
      fi
      runs=$(((goal - done + workers - 1) / workers))
      round=$((round + 1))
      mkdir -p "$dir/round-$round"
      # The jobs write their logs (fuzz-N.log) into the current folder.
      (cd "$dir/round-$round" && exec setsid "$target" -jobs="$workers" -workers="$workers" -runs="$runs" \
          -max_total_time="$left" -reload=60 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
          -artifact_prefix="$dir/artifacts/" "$dir/corpus" >log.txt 2>&1) &
      pgid=$!
      while kill -0 "$pgid" 2>/dev/null; do
        rss=$(group_rss "$pgid")
        [ "$rss" -gt "$(cat "$dir/peak-rss-mb")" ] && echo "$rss" >"$dir/peak-rss-mb"
        sleep 10
      done
      wait "$pgid" 2>/dev/null
      before=$done
      done=$(target_execs "$dir")
      # A round that ran nothing (a seed that fails at once) would repeat.
      [ "$done" -gt "$before" ] || break
    done
    found=$(findings "$dir/artifacts")
    seconds=$(($(date +%s) - start))
    # Coverage of the whole corpus in one process: the workers' own figures
    # count only what each has loaded.
    inited=$("$target" -runs=0 "$dir/corpus" 2>&1 | grep -E 'INITED' | tail -n 1)
    echo "campaign $name: $done executions in $seconds s, $round round(s)," \
         "cov $(echo "$inited" | grep -Eo 'cov: [0-9]+' | cut -d' ' -f2)," \
         "ft $(echo "$inited" | grep -Eo 'ft: [0-9]+' | cut -d' ' -f2)," \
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
