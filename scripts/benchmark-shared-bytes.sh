#!/usr/bin/env bash
# Figures of hostile files whose records share their bytes under Wine
# (proof_memory_bench builds them in memory): 300 RELR headers over one
# 4 MiB section (the same bytes, or each a word further on), and version
# definitions sharing one chain of 65,535 parents named by a 4 KB name. Each
# case in a process of its own: the file opened, its table made and its
# first and last rows' cells read; the time that takes and the process's
# peak working set. Prints a Markdown table.
#
# usage: scripts/benchmark-shared-bytes.sh [--build DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/wine-bench.sh"
build=$root/build/windows
if [ "${1:-}" = --build ]; then build=$(cd "$2" && pwd); fi
bench=$build/tests/bench/proof_memory_bench.exe
if [ ! -x "$bench" ]; then
  cmake --preset windows -B "$build" >/dev/null
  cmake --build "$build" --target proof_memory_bench -j 6 >/dev/null
fi
run() { "$root/cmake/wine-run.sh" "$build/wineprefix" "$bench" "$@"; }
echo "| case | file (bytes) | rows | longest cell (characters) | table made and shown (s) | peak working set (MiB) |"
echo "|---|---|---|---|---|---|"
run | tr -d '\r' | while read -r name; do
  [ -n "$name" ] || continue
  result=$(run "$name" | grep '^RESULT' || true)
  if [ -z "$result" ]; then
    echo "benchmark-shared-bytes: no figures for $name" >&2
    continue
  fi
  awk -v c="$name" -v size="$(field file_bytes "$result")" -v rows="$(field rows "$result")" \
      -v longest="$(field longest_cell "$result")" -v s="$(field seconds "$result")" \
      -v ws="$(field peak_ws "$result")" -v outcome="$(field outcome "$result")" 'BEGIN {
    printf "| %s | %d | %d | %d | %.3f%s | %.0f |\n", c, size, rows, longest, s,
      (outcome == "shown" ? "" : " (" outcome ")"), ws / 1048576 }'
done
