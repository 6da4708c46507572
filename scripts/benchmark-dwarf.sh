#!/usr/bin/env bash
# Figures of the DWARF tables and Go to Address's source line under Wine
# (proof_dwarf_bench) on a file of 1,000,000 line rows: the tree's item test
# at opening, "Source Lines" made and its first rows' texts, the slowest
# column sort, every row copied, the source namer's first use and the
# slowest keystroke. Best of three runs. Prints a Markdown table.
#
# usage: scripts/benchmark-dwarf.sh [--build DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/wine-bench.sh"
wine_bench proof_dwarf_bench shown "$@"
echo "| line rows | item test at opening (ms) | Source Lines shown (s) | slowest sort (s) | copy (s, MB) | Go to Address: first use (s) | slowest key (ms) |"
echo "|---|---|---|---|---|---|---|"
awk -v rows="$(field rows "$best")" -v test="$(field item_test "$best")" -v shown="$(field shown "$best")" \
    -v sort="$(field sort "$best")" -v copy="$(field copy "$best")" -v mb="$(field copy_mb "$best")" \
    -v first="$(field namer_first "$best")" -v key="$(field key "$best")" \
    'BEGIN { printf "| %d | %.3f | %.3f | %.3f | %.3f, %.0f | %.3f | %.1f |\n", rows, test * 1000, shown, sort, copy, mb, first, key * 1000 }'
