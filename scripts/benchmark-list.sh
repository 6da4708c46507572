#!/usr/bin/env bash
# Figures of the symbol lists' commands under Wine, beside `readelf -s -W FILE
# | sort` on the same file: sorting by each column (a first click ascending,
# a second descending, the list repainted) and copying all rows, on the
# benchmark's 200,000-symbol file (keys already in table order) and on one of
# 200,000 symbols whose keys are in no order. Prints a Markdown table.
#
# usage: scripts/benchmark-list.sh [--build DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/windows
if [ "${1:-}" = --build ]; then build=$(cd "$2" && pwd); fi

bench=$build/tests/bench/proof_list_bench.exe
if [ ! -x "$bench" ]; then
  cmake --preset windows -B "$build" >/dev/null
  cmake --build "$build" --target proof_list_bench -j "$(nproc)" >/dev/null
fi
run() { "$root/cmake/wine-run.sh" "$build/wineprefix" "$@"; }

data=$build/benchmark
mkdir -p "$data"
[ -f "$data/symbols-200000-shuffled.elf" ] || run "$bench" --generate "Z:$data/symbols-200000-shuffled.elf"
files=()
[ -f "$data/symbols-200000.elf" ] && files+=("$data/symbols-200000.elf")
files+=("$data/symbols-200000-shuffled.elf")

. "$root/scripts/best-of-three.sh"
field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<"$2"; }

echo "| file | rows | sort by Name, up / down (s) | Address | Size | Type | Binding | Section | Ctrl+A (s) | copy all (s) | readelf -s -W \\| sort (s) |"
echo "|---|---|---|---|---|---|---|---|---|---|---|"
for file in "${files[@]}"; do
  result=$(run "$bench" "Z:$file" | grep '^RESULT' || true)
  if [ -z "$result" ]; then
    echo "benchmark-list: no figures for $file" >&2
    continue
  fi
  row="| $(basename "$file") | $(field rows "$result")"
  for column in name address size type binding section; do
    row+=" | $(field "sort_${column}_up" "$result") / $(field "sort_${column}_down" "$result")"
  done
  reference=$(best_of_three bash -c "readelf -s -W '$file' | sort")
  row+=" | $(field select_all "$result") | $(field copy_all "$result") | $reference |"
  echo "$row"
done
