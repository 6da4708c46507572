#!/usr/bin/env bash
# Performance figures of the real program under Wine, beside readelf on the
# same files: generated large files (200,000 symbols, and 50,000 to show how
# that cost grows; one 256 MiB section; 65,535 sections) and the largest 32-bit LSB ELF file installed here.
# Not a test: it prints a table and keeps it in docs/performance.md.
#
# usage: scripts/benchmark.sh [--build DIR] [--no-doc]
#   --build DIR  a Windows build tree (default build/windows; configured and
#                built when proof_bench is missing)
#   --no-doc     print only; leave docs/performance.md alone
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/windows
write_doc=1
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    --no-doc) write_doc=0; shift ;;
    *) echo "usage: $0 [--build DIR] [--no-doc]" >&2; exit 2 ;;
  esac
done

bench=$build/tests/proof/proof_bench.exe
if [ ! -x "$bench" ]; then
  cmake --preset windows -B "$build" >/dev/null
  cmake --build "$build" --target proof_bench -j "$(nproc)"
fi
run() { "$root/cmake/wine-run.sh" "$build/wineprefix" "$@"; }

data=$build/benchmark
mkdir -p "$data"
if [ ! -f "$data/sections-65535.elf" ] || [ ! -f "$data/progbits-256MiB.elf" ] || [ ! -f "$data/symbols-200000.elf" ] ||
   [ ! -f "$data/symbols-50000.elf" ]; then
  run "$bench" --generate "Z:$data"
fi

# The largest installed file whose identification says 32-bit LSB ELF.
largest=
while read -r _ path; do
  if [ "$(head -c6 "$path" | od -An -tx1 | tr -d ' \n')" = 7f454c460101 ]; then
    largest=$path
    break
  fi
done < <(find /usr/lib/i386-linux-gnu /usr/lib32 /usr/arm-linux-gnueabihf/lib /usr/mipsel-linux-gnu/lib \
              -type f -printf '%s %p\n' 2>/dev/null | sort -rn | head -n 50)

files=("$data/symbols-50000.elf" "$data/symbols-200000.elf" "$data/progbits-256MiB.elf" "$data/sections-65535.elf")
[ -n "$largest" ] && files+=("$largest")

seconds() { # command...: wall time in seconds, best of three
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

field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<"$2"; }

table="| file | size (bytes) | Load to \"Header\" shown (s) | readelf -a -W (s) | ratio | symbol page (s), rows | readelf -s -W (s) | ratio | hex paint, 1 KiB (ms) | hex paint, largest section (ms), bytes | peak private / file size | peak working set (MiB) |
|---|---|---|---|---|---|---|---|---|---|---|---|"
for file in "${files[@]}"; do
  result=$(run "$bench" "Z:$file" | grep '^RESULT' || true)
  if [ -z "$result" ]; then
    echo "benchmark: no figures for $file" >&2
    continue
  fi
  size=$(field size "$result")
  load=$(field load "$result")
  symbols=$(field symbols "$result")
  rows=$(field rows "$result")
  small=$(field paint_small "$result")
  large=$(field paint_large "$result")
  large_bytes=$(field paint_large_bytes "$result")
  peak_private=$(field peak_private "$result")
  peak_ws=$(field peak_ws "$result")
  all=$(seconds readelf -a -W "$file")
  sym=$(seconds readelf -s -W "$file")
  row=$(awk -v f="$(basename "$file")" -v size="$size" -v load="$load" -v all="$all" -v symbols="$symbols" \
            -v rows="$rows" -v sym="$sym" -v small="$small" -v large="$large" -v lb="$large_bytes" \
            -v pp="$peak_private" -v pw="$peak_ws" 'BEGIN {
      printf "| %s | %d | %.3f | %.3f | %.1f | %.3f, %d | %.3f | %.1f | %.2f | %.2f, %d | %.2f | %.0f |",
        f, size, load, all, (all > 0 ? load / all : 0), symbols, rows, sym, (sym > 0 ? symbols / sym : 0),
        small * 1000, large * 1000, lb, pp / size, pw / 1048576 }')
  table+=$'\n'"$row"
  echo "$row"
done

machine="$(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(wine --version), readelf $(readelf --version | head -n1 | awk '{print $NF}')"
echo
echo "Machine: $machine"
echo
echo "$table"

if [ "$write_doc" = 1 ]; then
  doc=$root/docs/performance.md
  {
    echo "# Performance"
    echo
    echo "Figures from \`scripts/benchmark.sh\`: the real program (32-bit, under Wine on"
    echo "Xvfb) on large generated files and on the largest 32-bit ELF file installed,"
    echo "beside readelf on the host for the same file. Ratios are the program's time"
    echo "over readelf's. \"Load\" runs the main frame's Load until the \"Header\" page"
    echo "is painted; it builds every page, the symbol list included. The symbol page is"
    echo "also timed alone. Hex paints are one full paint into an off-screen bitmap of a"
    echo "640 by 400 view, best of three rounds of twenty; a 1 KiB block fills every"
    echo "row, so the two paints draw the same cells and must cost the same whatever"
    echo "the section's size. Peak memory is GetProcessMemoryInfo's peak private bytes"
    echo "(PeakPagefileUsage) over the file's size, and its peak working set."
    echo
    echo "The symbol page dominates Load on files with large symbol tables: it fills an"
    echo "ordinary list view cell by cell, six texts per row, at a roughly constant"
    echo "cost per row under Wine (compare the 50,000 and 200,000 symbol files). The"
    echo "other files load in about the time it takes to read them."
    echo
    echo "Last run: $(date -u +%Y-%m-%d), $machine."
    echo
    echo "$table"
  } >"$doc"
  echo
  echo "benchmark: written to docs/performance.md"
fi

# The symbol lists' sorting and copying: a table of their own, from
# scripts/benchmark-list.sh, on the 200,000-symbol file generated above.
list_table=$("$root/scripts/benchmark-list.sh" --build "$build")
echo
echo "$list_table"
if [ "$write_doc" = 1 ]; then
  {
    echo
    echo "## Symbol list commands"
    echo
    echo "From \`scripts/benchmark-list.sh\`: a symbol page of 200,000 rows, each column"
    echo "sorted by a first header click (ascending) and a second (descending), the list"
    echo "repainted; Ctrl+A; copying every row to the clipboard; beside"
    echo "\`readelf -s -W FILE | sort\`. symbols-200000.elf is the file above (names and"
    echo "addresses already in table order); the shuffled one has its keys in no order."
    echo "Wine's list view sorts by merging in place, moving the row pointers with"
    echo "memmove, so a sort costs in proportion to how many pairs of rows it swaps: a"
    echo "reversal of 200,000 rows about 2 s, rows already in order 0.1 s."
    echo
    echo "Each click starts from the order the click before it left, in the order of"
    echo "the table's columns."
    echo
    echo "$list_table"
  } >>"$doc"
fi
