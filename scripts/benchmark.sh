#!/usr/bin/env bash
# Performance figures of the real program under Wine, beside readelf on the
# same files: generated large files (1,000,000 and 200,000 symbols, and
# 50,000 to show how that cost grows; one 256 MiB section; 65,535 sections;
# 1,000,000 relocations),
# the largest 32-bit LSB ELF file installed here and a small real executable.
# Not a test: it prints the tables and keeps them in docs/performance.md,
# in the blocks marked there as written by this script (the text around
# them is the document's own).
#
# Two tables, each made of rows of one kind (a function per kind below; add a
# kind by writing its header and row functions and listing it in "tables"):
#   program  proof_bench in one process per file: Load in the real frame, the
#            symbol page alone and beside a bare list of the same rows, hex
#            paints, peak memory
#   user     what a user waits for: the real Zentrel.exe started with the file
#            until the document is shown and answers, and File > Quit until
#            the process has ended (proof_watch)
# Then 15 rounds of the 200,000-symbol file and the small one dropped in turn
# on the real program (proof_watch --rounds), and its memory afterwards.
#
# usage: scripts/benchmark.sh [--build DIR] [--program EXE] [--no-doc]
#   --build DIR    a Windows build tree (default build/windows; configured and
#                  built when proof_bench is missing)
#   --program EXE  the Zentrel.exe to start for the user rows (default the
#                  build tree's), e.g. another build's, for a before/after
#   --rows KINDS   only these row kinds, comma-separated (default: all)
#   --no-doc       print only; leave docs/performance.md alone
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/windows
program=
write_doc=1
tables=(user program)
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    --program) program=$(cd "$(dirname "$2")" && pwd)/$(basename "$2"); shift 2 ;;
    --rows) IFS=, read -r -a tables <<<"$2"; shift 2 ;;
    --no-doc) write_doc=0; shift ;;
    *) echo "usage: $0 [--build DIR] [--program EXE] [--rows KINDS] [--no-doc]" >&2; exit 2 ;;
  esac
done

bench=$build/tests/bench/proof_bench.exe
watch=$build/tests/bench/proof_watch.exe
[ -n "$program" ] || program=$build/app/Zentrel.exe
if [ ! -x "$bench" ] || [ ! -x "$watch" ] || [ ! -x "$program" ]; then
  cmake --preset windows -B "$build" >/dev/null
  cmake --build "$build" --target proof_bench proof_watch Zentrel fixtures -j "$(nproc)"
fi
run() { "$root/cmake/wine-run.sh" "$build/wineprefix" "$@"; }

data=$build/benchmark
mkdir -p "$data"
generated=(symbols-1000000.elf symbols-200000.elf symbols-200000-changed.elf symbols-50000.elf progbits-256MiB.elf
           sections-65535.elf)
for name in "${generated[@]}"; do
  if [ ! -f "$data/$name" ]; then
    run "$bench" --generate "Z:$data"
    break
  fi
done

# The largest installed file whose identification says 32-bit LSB ELF.
largest=
while read -r _ path; do
  if [ "$(head -c6 "$path" | od -An -tx1 | tr -d ' \n')" = 7f454c460101 ]; then
    largest=$path
    break
  fi
done < <(find /usr/lib/i386-linux-gnu /usr/lib32 /usr/arm-linux-gnueabihf/lib /usr/mipsel-linux-gnu/lib \
              -type f -printf '%s %p\n' 2>/dev/null | sort -rn | head -n 50)
small=$build/fixtures/prog.elf

# A million relocations: their table's page beside readelf -r.
maker=$build/tests/tools/proof_make_hostile.exe
[ -x "$maker" ] || cmake --build "$build" --target proof_make_hostile -j "$(nproc)" >/dev/null
[ -f "$data/relocations-1000000.elf" ] || run "$maker" --relocations 1000000 "Z:$data/relocations-1000000.elf"
files=("$data/symbols-50000.elf" "$data/symbols-200000.elf" "$data/symbols-1000000.elf"
       "$data/progbits-256MiB.elf" "$data/sections-65535.elf" "$data/relocations-1000000.elf")
[ -n "$largest" ] && files+=("$largest")
[ -f "$small" ] && files+=("$small")

. "$root/scripts/best-of-three.sh"

field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<" $2" | tr -d "\r"; }
symbol_count() { # entries of the file's .symtab, 0 without one
  local size
  size=$(readelf -S -W "$1" 2>/dev/null | sed -n 's/.* \.symtab  *SYMTAB  *[0-9a-f]*  *[0-9a-f]*  *\([0-9a-f]*\) .*/\1/p')
  echo $(( ${size:+16#$size} + 0 )) | awk '{ print int($1 / 16) }'
}

# ---- row kind "program" ------------------------------------------------------

program_header() {
  echo "| file | size (bytes) | Load to \"Header\" shown (s) | readelf -a -W (s) | ratio | symbol page (s), rows | readelf -s -W (s) | ratio | symbol page shown / bare list of its rows shown (s) | page / bare list | hex paint, 1 KiB (ms) | hex paint, largest section (ms), bytes | private bytes at the end / file size | peak working set (MiB) | close document (s) |"
  echo "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|"
}

program_row() { # file
  local file=$1 leave=() result
  # A million rows are not freed row by row between the measurements.
  [ "$(symbol_count "$file")" -ge 1000000 ] 2>/dev/null && leave=(--leave-lists)
  result=$(run "$bench" "${leave[@]}" "Z:$file" | grep '^RESULT' || true)
  if [ -z "$result" ]; then
    echo "benchmark: no program figures for $file" >&2
    return
  fi
  awk -v f="$(basename "$file")" -v size="$(field size "$result")" \
      -v load="$(field load "$result")" -v all="$(best_of_three readelf -a -W "$file")" \
      -v symbols="$(field symbols "$result")" -v rows="$(field rows "$result")" \
      -v sym="$(best_of_three readelf -s -W "$file")" -v small="$(field paint_small "$result")" \
      -v large="$(field paint_large "$result")" -v lb="$(field paint_large_bytes "$result")" \
      -v pp="$(field private_end "$result")" -v pw="$(field peak_ws "$result")" \
      -v closing="$(field close "$result")" -v left="${leave:+1}" \
      -v page="$(field shown_page "$result")" -v bare="$(field shown_bare "$result")" 'BEGIN {
    side = (bare > 0 ? sprintf("%.3f / %.3f | %.2f", page, bare, page / bare) : "- | -")
    printf "| %s | %d | %.3f | %.3f | %.1f | %.3f, %d | %.3f | %.1f | %s | %.2f | %.2f, %d | %.2f | %.0f | %s |\n",
      f, size, load, all, (all > 0 ? load / all : 0), symbols, rows, sym, (sym > 0 ? symbols / sym : 0), side,
      small * 1000, large * 1000, lb, pp / size, pw / 1048576, (left ? "list left" : sprintf("%.3f", closing)) }'
}

# ---- row kind "user" ---------------------------------------------------------

user_header() {
  echo "| file | size (bytes) | start to document shown (s) | readelf -a -W (s) | ratio | File > Quit to process ended (s) | quit over the small file's (s) |"
  echo "|---|---|---|---|---|---|---|"
}

user_quit_small= # the small file's quit, once measured (set by the run below)
user_row() { # file
  local file=$1 shown= quit= result
  # Best of three of each; the large files take minutes otherwise.
  for _ in 1 2 3; do
    result=$(run "$watch" "Z:$program" "Z:$file" | grep '^RESULT' || true)
    [ -n "$result" ] || continue
    shown=$(awk -v a="${shown:-9e9}" -v b="$(field shown "$result")" 'BEGIN { print (b < a ? b : a) }')
    quit=$(awk -v a="${quit:-9e9}" -v b="$(field quit "$result")" 'BEGIN { print (b < a ? b : a) }')
  done
  if [ -z "$shown" ]; then
    echo "benchmark: no user figures for $file" >&2
    return
  fi
  awk -v f="$(basename "$file")" -v size="$(stat -c %s "$file")" -v shown="$shown" \
      -v all="$(best_of_three readelf -a -W "$file")" -v quit="$quit" -v base="$user_quit_small" 'BEGIN {
    printf "| %s | %d | %.3f | %.3f | %.1f | %.3f | %s |\n", f, size, shown, all, (all > 0 ? shown / all : 0),
      quit, (base == "" ? "" : sprintf("%+.3f", quit - base)) }'
}

# ---- the run -----------------------------------------------------------------

declare -A output
for kind in "${tables[@]}"; do
  output[$kind]=$("${kind}_header")
done
# The small file first, so that the others' quit can be set against it.
ordered=()
[ -f "$small" ] && ordered+=("$small")
for file in "${files[@]}"; do [ "$file" = "$small" ] || ordered+=("$file"); done
for file in "${ordered[@]}"; do
  for kind in "${tables[@]}"; do
    row=$("${kind}_row" "$file")
    [ -n "$row" ] || continue
    # Rows are made in subshells: the small file's quit is read off its row.
    if [ "$kind" = user ] && [ "$file" = "$small" ]; then
      user_quit_small=$(awk -F'|' '{ gsub(/ /, "", $7); print $7 }' <<<"$row")
    fi
    output[$kind]+=$'\n'"$row"
    echo "$row"
  done
done

# Files opened in turn by drops, each as soon as the one before is shown:
# what closed documents leave behind.
rounds_table="| rounds of symbols-200000.elf and prog.elf | time (s) | working set after (MiB) | private bytes after (MiB) | peak working set (MiB) | error box |
|---|---|---|---|---|---|"
winpath() { sed 's|/|\\|g; s|^|Z:|' <<<"$1"; }
result=$(run "$watch" --rounds 15 "$(winpath "$program")" "$(winpath "$data/symbols-200000.elf")" "$(winpath "$small")" |
         grep '^RESULT' || true)
if [ -n "$result" ]; then
  rounds_table+=$'\n'$(awk -v r="$(field rounds "$result")" -v t="$(field seconds "$result")" \
      -v ws="$(field working_set "$result")" -v pr="$(field private "$result")" -v pk="$(field peak_ws "$result")" \
      -v box="$(field box "$result")" 'BEGIN { printf "| %d | %.1f | %.0f | %.0f | %.0f | %s |", r, t, ws / 1048576,
      pr / 1048576, pk / 1048576, box }')
else
  echo "benchmark: no figures for the rounds" >&2
fi
echo "$rounds_table"

exe_size=$(stat -c %s "$program")
machine="$(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(wine --version), readelf $(readelf --version | head -n1 | awk '{print $NF}')"
echo
echo "Machine: $machine"
echo "Release executable: $(basename "$program"), $exe_size bytes"
for kind in "${tables[@]}"; do
  echo
  echo "${output[$kind]}"
done
echo
echo "$rounds_table"

# docs/performance.md gets the figures in its generated blocks
# (scripts/doc-blocks.sh); its own text, in those sections too, stays.
. "$root/scripts/doc-blocks.sh"
doc=$root/docs/performance.md
block=$(mktemp)
trap 'rm -f "$block"' EXIT
if [ "$write_doc" = 1 ]; then
  {
    echo "$(date -u +%Y-%m-%d), $machine. Release executable \`$(basename "$program")\`: $exe_size bytes."
    for kind in "${tables[@]}"; do
      echo
      echo "${output[$kind]}"
    done
    echo
    echo "$rounds_table"
  } >"$block"
  doc_block_write "$doc" last-run "Last run" "$block" scripts/benchmark.sh
fi

# The list commands: tables of their own, from scripts/benchmark-list.sh, on
# the 200,000-symbol file generated above and files of its own.
list_table=$("$root/scripts/benchmark-list.sh" --build "$build" --program "$program")
echo
echo "$list_table"
if [ "$write_doc" = 1 ]; then
  echo "$list_table" >"$block"
  doc_block_write "$doc" list-commands "List commands" "$block" scripts/benchmark.sh
fi

# Two builds compared: the 200,000-symbol file and its changed build, from
# the Enter in the Open dialog to both lists shown (proof_compare_bench,
# three runs), beside nm -S of both files and a sort of its lines.
compare_bench=$build/tests/bench/proof_compare_bench.exe
[ -x "$compare_bench" ] || cmake --build "$build" --target proof_compare_bench -j "$(nproc)"
compare_table="| two builds of 200,000 symbols | run 1 (s) | run 2 (s) | run 3 (s) | symbol rows | commit added (MiB) | nm -S of both and sort (s) |
|---|---|---|---|---|---|---|"
times=() rows= added=
for run in 1 2 3; do
  result=$(run "$compare_bench" "$(winpath "$program")" "$(winpath "$data/symbols-200000.elf")" \
               "$(winpath "$data/symbols-200000-changed.elf")" | grep '^RESULT' || true)
  [ -n "$result" ] || { echo "benchmark: no figures for the comparison" >&2; continue; }
  times+=("$(field seconds "$result")")
  rows=$(field symbol_rows "$result")
  added=$(awk -v b="$(field private_before "$result")" -v a="$(field private_after "$result")" \
          'BEGIN { printf "%.1f", (a - b) / 1048576 }')
done
nm_start=$(date +%s.%N)
{ nm -S "$data/symbols-200000.elf"; nm -S "$data/symbols-200000-changed.elf"; } | sort >/dev/null
nm_seconds=$(awk -v s="$nm_start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.3f", e - s }')
compare_table+=$'\n'"| symbols-200000.elf, symbols-200000-changed.elf | ${times[0]:--} | ${times[1]:--} | ${times[2]:--} | ${rows:--} | ${added:--} | $nm_seconds |"
echo
echo "$compare_table"
if [ "$write_doc" = 1 ]; then
  echo "$compare_table" >"$block"
  doc_block_write "$doc" compare "Comparing two builds" "$block" scripts/benchmark.sh
fi

# Resolve Addresses: 10,000 addresses of a backtrace pasted with Ctrl+V into
# the real dialog, until its list holds every row (proof_resolve_bench: the
# first paste, which reads the DWARF, and the same text again), beside
# addr2line -f -i -C over the same addresses. The file is the Debian library
# with debug sections the tests use.
resolve_bench=$build/tests/bench/proof_resolve_bench.exe
[ -x "$resolve_bench" ] || cmake --build "$build" --target proof_resolve_bench -j "$(nproc)"
resolve_file=$(readlink -f /usr/lib32/libubsan.so.1 2>/dev/null || true)
resolve_table="| file | addresses | rows | first paste (s) | pasted again (s) | addr2line -f -i -C (s) |
|---|---|---|---|---|---|"
if [ -n "$resolve_file" ] && [ -f "$resolve_file" ]; then
  result=$(run "$resolve_bench" "$(winpath "$program")" "$(winpath "$resolve_file")" 10000 | grep '^RESULT' || true)
  if [ -n "$result" ]; then
    # The same addresses, from the log the benchmark pasted.
    addresses=$(run "$resolve_bench" --print-addresses "$(winpath "$resolve_file")" 10000 2>/dev/null | tr -d '\r' || true)
    a2l_start=$(date +%s.%N)
    echo "$addresses" | addr2line -f -i -C -e "$resolve_file" >/dev/null
    a2l_seconds=$(awk -v s="$a2l_start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.3f", e - s }')
    resolve_table+=$'\n'"| $(basename "$resolve_file") | $(field addresses "$result") | $(field rows "$result") | $(field first "$result") | $(field again "$result") | $a2l_seconds |"
  else
    echo "benchmark: no figures for Resolve Addresses" >&2
  fi
fi
echo
echo "$resolve_table"
if [ "$write_doc" = 1 ]; then
  echo "$resolve_table" >"$block"
  doc_block_write "$doc" resolve "Resolve Addresses" "$block" scripts/benchmark.sh
  echo
  echo "benchmark: written to docs/performance.md"
fi

# The Disassembly page of x32's C library (1.4 MB of x86-64 code), through
# real input (proof_input_bench): the item selected until the page is made
# and its rows found, Find with a text no row holds, Ctrl+A then Ctrl+C;
# beside llvm-objdump -d -M intel of the same file.
input_bench=$build/tests/bench/proof_input_bench.exe
[ -x "$input_bench" ] || cmake --build "$build" --target proof_input_bench -j "$(nproc)"
x32=$(readlink -f /usr/libx32/libc.so.6 2>/dev/null || true)
if [ -n "$x32" ] && [ -f "$x32" ] && command -v llvm-objdump >/dev/null; then
  disassembly_table="| file | rows | page shown (s) | Find, no match (s) | Ctrl+A, Ctrl+C (s) | peak working set (MiB) | llvm-objdump -d -M intel (s) |
|---|---|---|---|---|---|---|"
  result=$(run "$input_bench" "$(winpath "$program")" "$(winpath "$x32")" find,copy Disassembly | grep '^RESULT' || true)
  objdump_start=$(date +%s.%N)
  llvm-objdump -d -M intel "$x32" >/dev/null
  objdump_seconds=$(awk -v s="$objdump_start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.3f", e - s }')
  if [ -n "$result" ]; then
    peak=$(awk -v b="$(field peak_ws "$result")" 'BEGIN { printf "%.0f", b / 1048576 }')
    disassembly_table+=$'\n'"| x32 $(basename "$x32") | $(field rows "$result") | $(field page "$result") | $(field find_absent "$result") | $(field copy_all "$result") | $peak | $objdump_seconds |"
  else
    echo "benchmark: no figures for the Disassembly page" >&2
  fi
  echo
  echo "$disassembly_table"
  if [ "$write_doc" = 1 ]; then
    echo "$disassembly_table" >"$block"
    doc_block_write "$doc" disassembly "The Disassembly page" "$block" scripts/benchmark.sh
  fi
fi
