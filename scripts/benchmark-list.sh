#!/usr/bin/env bash
# Figures of the list commands under Wine, beside `readelf -s -W FILE | sort`
# on the same file. Tables:
#   commands  on the benchmark's 200,000-symbol file (keys already in table
#             order), on 200,000 and on 1,000,000 symbols whose keys are in
#             no order: sorting by each column (a first click ascending, a
#             second descending, the list repainted), Ctrl+A, a click and an
#             arrow key right after it, F3 right after Ctrl+A and to nearby
#             names, copying all rows
#   names     Show Demangled Names on and off, 200,000 C++ names
#   memory    65,535 symbols sharing one 4,095-byte name (a 1 MB file):
#             private bytes beyond the start after the load, after a search
#             of every name, and at the peak after copying every row
#   relocations  1,000,000 relocations: the "Relocations" page made and
#             shown, sorts by Type and by Offset, copying every row, a Find
#             that matches no cell, beside `readelf -r -W` and
#             `readelf -r -W | sort`
#   piled     65,534 segments over 65,000 sections on one offset: the Segment
#             Table's Find that matches no cell and the text of a copy
# Prints Markdown tables.
#
# usage: scripts/benchmark-list.sh [--build DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/windows
if [ "${1:-}" = --build ]; then build=$(cd "$2" && pwd); fi

bench=$build/tests/bench/proof_list_bench.exe
maker=$build/tests/tools/proof_make_hostile.exe
if [ ! -x "$bench" ] || [ ! -x "$maker" ]; then
  cmake --preset windows -B "$build" >/dev/null
  cmake --build "$build" --target proof_list_bench proof_make_hostile -j 6 >/dev/null
fi
run() { "$root/cmake/wine-run.sh" "$build/wineprefix" "$@"; }

data=$build/benchmark
mkdir -p "$data"
generate() { [ -f "$data/$1" ] || run "$bench" --generate "Z:$data/$1" "$2"; }
generate symbols-200000-shuffled.elf shuffled
generate symbols-1000000-shuffled.elf million
generate symbols-200000-mangled.elf mangled
generate symbols-65535-shared-name.elf shared
[ -f "$data/relocations-1000000.elf" ] || run "$maker" --relocations 1000000 "Z:$data/relocations-1000000.elf"
files=()
[ -f "$data/symbols-200000.elf" ] && files+=("$data/symbols-200000.elf")
files+=("$data/symbols-200000-shuffled.elf" "$data/symbols-1000000-shuffled.elf")

. "$root/scripts/best-of-three.sh"
field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<"$2" | head -n1; }
figures() { run "$bench" "Z:$1" "$2" | grep '^RESULT' || echo "benchmark-list: no figures for $1" >&2; }
mib() { awk -v b="$1" 'BEGIN { printf "%.1f", b / 1048576 }'; }

echo "| file | rows | sort by Name, up / down (s) | Address | Size | Type | Binding | Section | Ctrl+A (s) | click / Down after Ctrl+A (s) | F3 after Ctrl+A / nearby, slowest of 10 (s) | copy all (s) | readelf -s -W \\| sort (s) |"
echo "|---|---|---|---|---|---|---|---|---|---|---|---|---|"
for file in "${files[@]}"; do
  result=$(figures "$file" sort,select,find,copy)
  [ -n "$result" ] || continue
  if [ "$(field sorted_cells_wrong "$result")" != 0 ]; then
    echo "benchmark-list: $file shows cells its commands do not expect" >&2
  fi
  row="| $(basename "$file") | $(field rows "$result")"
  for column in name address size type binding section; do
    row+=" | $(field "sort_${column}_up" "$result") / $(field "sort_${column}_down" "$result")"
  done
  reference=$(best_of_three bash -c "readelf -s -W '$file' | sort")
  row+=" | $(field select_all "$result") | $(field click_after_all "$result") / $(field down_after_all "$result")"
  row+=" | $(field f3_after_select_all "$result") / $(field f3_slowest_of_10 "$result")"
  row+=" | $(field copy_all "$result") | $reference |"
  echo "$row"
done

echo
echo "| file | rows | Show Demangled Names on / off (s) |"
echo "|---|---|---|"
file=$data/symbols-200000-mangled.elf
result=$(figures "$file" demangle)
[ -z "$result" ] || echo "| $(basename "$file") | $(field rows "$result") | $(field demangle_on "$result") / $(field demangle_off "$result") |"

echo
echo "| file | rows | private bytes after the load (MiB) | after a search of every name (MiB) | peak after copying every row (MiB) | copy (s), made |"
echo "|---|---|---|---|---|---|"
file=$data/symbols-65535-shared-name.elf
result=$(figures "$file" memory)
if [ -n "$result" ]; then
  echo "| $(basename "$file") | $(field rows "$result") | $(mib "$(field private_loaded "$result")") | $(mib "$(field private_found "$result")") | $(mib "$(field private_peak_copy "$result")") | $(field copy_all "$result"), $(field copied "$result") |"
fi

echo
echo "| file | rows | \"Relocations\" shown (s) | readelf -r -W (s) | sort by Type, up / down (s) | by Offset, up / down (s) | copy all (s) | Find, no match (s) | readelf -r -W \\| sort (s) |"
echo "|---|---|---|---|---|---|---|---|---|"
file=$data/relocations-1000000.elf
result=$(run "$bench" --relocations "Z:$file" | grep '^RESULT' || echo "benchmark-list: no figures for $file" >&2)
if [ -n "$result" ]; then
  echo "| $(basename "$file") | $(field rows "$result") | $(field shown "$result") | $(best_of_three readelf -r -W "$file") | $(field sort_type_up "$result") / $(field sort_type_down "$result") | $(field sort_offset_up "$result") / $(field sort_offset_down "$result") | $(field copy_all "$result") | $(field find_absent "$result") | $(best_of_three bash -c "readelf -r -W '$file' | sort") |"
fi

echo
echo "| file | rows | Segment Table: Find, no match (s) | text of a copy of every row (s) |"
echo "|---|---|---|---|"
file=$data/segments-65534-piled.elf
result=$(run "$bench" --piled "Z:$file" | grep '^RESULT' || echo "benchmark-list: no figures for $file" >&2)
if [ -n "$result" ]; then
  echo "| $(basename "$file") (65,000 sections on one offset) | $(field rows "$result") | $(field find_absent "$result") | $(field copy_text "$result") |"
fi
