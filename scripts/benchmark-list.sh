#!/usr/bin/env bash
# Figures of the list commands as a user meets them: the real Zentrel.exe
# started with the file in its own process under Wine, mouse clicks and keys
# sent to it as real input (tests/bench/input_bench.cpp), each figure the
# time from the input to the program answering again with the result in its
# controls and the list repainted. Beside `readelf -s -W FILE | sort` on the
# same file. Three tables:
#   commands  200,000 and 1,000,000 symbols, keys in table order and in no
#             order: a click on the Name header and a second one (ascending,
#             descending), the same on Address, Ctrl+A, a click on a row
#             after it, Ctrl+C of every row; the peak working set
#   names     Show Demangled Names on and off from the context menu
#             (Shift+F10), 200,000 C++ names
#   relocations  1,000,000 relocations, the "Relocations" page: its first
#             two columns' headers clicked twice each, Ctrl+A, Ctrl+C, and
#             Ctrl+F with a text that no row holds
#   go to address  Ctrl+G and an address typed key by key (one no row
#             holds): 1,000,000 symbols, 1,000,000 relocations, and
#             relocation sections over one run of 131,072 entries whose list
#             shows 100,000,000 of their 2,147,614,720 rows
# Prints Markdown tables.
#
# usage: scripts/benchmark-list.sh [--build DIR] [--program EXE]
#   --program EXE  the Zentrel.exe to drive (default the build tree's)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/windows
program=
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    --program) program=$(cd "$(dirname "$2")" && pwd)/$(basename "$2"); shift 2 ;;
    *) echo "usage: $0 [--build DIR] [--program EXE]" >&2; exit 2 ;;
  esac
done
[ -n "$program" ] || program=$build/app/Zentrel.exe

generator=$build/tests/bench/proof_list_bench.exe
bench=$build/tests/bench/proof_input_bench.exe
maker=$build/tests/tools/proof_make_hostile.exe
files_maker=$build/tests/bench/proof_bench.exe
if [ ! -x "$generator" ] || [ ! -x "$bench" ] || [ ! -x "$maker" ] || [ ! -x "$files_maker" ] || [ ! -x "$program" ]; then
  cmake --preset windows -B "$build" >/dev/null
  cmake --build "$build" --target proof_list_bench proof_input_bench proof_make_hostile proof_bench Zentrel -j 6 >/dev/null
fi
run() { "$root/cmake/wine-run.sh" "$build/wineprefix" "$@"; }

data=$build/benchmark
mkdir -p "$data"
# The files in table order come from proof_bench, the others from here.
[ -f "$data/symbols-1000000.elf" ] && [ -f "$data/symbols-200000.elf" ] || run "$files_maker" --generate "Z:$data"
generate() { [ -f "$data/$1" ] || run "$generator" --generate "Z:$data/$1" "$2"; }
generate symbols-200000-shuffled.elf shuffled
generate symbols-1000000-shuffled.elf million
generate symbols-200000-mangled.elf mangled
[ -f "$data/relocations-1000000.elf" ] || run "$maker" --relocations 1000000 "Z:$data/relocations-1000000.elf"
[ -f "$data/relocations-overlapping.elf" ] ||
  run "$maker" --overlapping 131072 16385 "Z:$data/relocations-overlapping.elf" >/dev/null

. "$root/scripts/best-of-three.sh"
field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<" $2" | head -n1 | tr -d "\r"; }
# One run's RESULT line; the figures of a click that left the other arrow
# are marked.
figures() { # file figures [page]
  run "$bench" "Z:$program" "Z:$1" "${@:2}" 2>/dev/null | grep '^RESULT' ||
    echo "benchmark-list: no figures for $1" >&2
}
click() { # result name
  local seconds shown
  seconds=$(field "$2" "$1")
  shown=$(field "$2_shown" "$1")
  case $2 in *_up) want=up ;; *) want=down ;; esac
  if [ -n "$shown" ] && [ "$shown" != "$want" ]; then echo "$seconds (arrow $shown)"; else echo "$seconds"; fi
}
mib() { awk -v b="$1" 'BEGIN { printf "%.0f", b / 1048576 }'; }

echo "| file | rows | Name header, up / down (s) | Address header, up / down (s) | Ctrl+A (s) | click after Ctrl+A (s) | Ctrl+C of every row (s) | peak working set (MiB) | readelf -s -W \\| sort (s) |"
echo "|---|---|---|---|---|---|---|---|---|"
for name in symbols-200000.elf symbols-200000-shuffled.elf symbols-1000000.elf symbols-1000000-shuffled.elf; do
  file=$data/$name
  result=$(figures "$file" sort,select,copy)
  [ -n "$result" ] || continue
  reference=$(best_of_three bash -c "readelf -s -W '$file' | sort")
  echo "| $name | $(field rows "$result") | $(click "$result" sort0_up) / $(click "$result" sort0_down) | $(click "$result" sort1_up) / $(click "$result" sort1_down) | $(field select_all "$result") | $(field click_after_all "$result") | $(field copy_all "$result") | $(mib "$(field peak_ws "$result")") | $reference |"
done

echo
echo "| file | rows | Show Demangled Names on / off (s) |"
echo "|---|---|---|"
file=$data/symbols-200000-mangled.elf
result=$(figures "$file" demangle)
[ -z "$result" ] || echo "| $(basename "$file") | $(field rows "$result") | $(field demangle_on "$result") / $(field demangle_off "$result") |"

echo
echo "| file | rows | \"Relocations\" Section header, up / down (s) | Offset header, up / down (s) | Ctrl+A (s) | Ctrl+C of every row (s) | Find, no match (s) | readelf -r -W \\| sort (s) |"
echo "|---|---|---|---|---|---|---|---|"
file=$data/relocations-1000000.elf
result=$(figures "$file" sort,select,copy,find Relocations)
if [ -n "$result" ]; then
  echo "| $(basename "$file") | $(field rows "$result") | $(click "$result" sort0_up) / $(click "$result" sort0_down) | $(click "$result" sort1_up) / $(click "$result" sort1_down) | $(field select_all "$result") | $(field copy_all "$result") | $(field find_absent "$result") | $(best_of_three bash -c "readelf -r -W '$file' | sort") |"
fi

echo
echo "| file | page | rows shown | Ctrl+G to the dialog (s) | slowest key (s) | each key (s) |"
echo "|---|---|---|---|---|---|"
for entry in symbols-1000000-shuffled.elf:Symbols relocations-1000000.elf:Relocations \
  relocations-overlapping.elf:Relocations; do
  file=$data/${entry%%:*}
  page=${entry#*:}
  result=$(figures "$file" goto "$page")
  [ -z "$result" ] || echo "| ${entry%%:*} | $page | $(field rows "$result") | $(field goto_open "$result") | $(field goto_key "$result") | $(field goto_keys "$result") |"
done
