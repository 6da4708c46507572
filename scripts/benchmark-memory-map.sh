#!/usr/bin/env bash
# Figures of the "Memory Map" page under Wine (proof_memmap_bench builds its
# files in memory): 65,535 allocated sections in 64 regions, the page made
# and painted on screen, and a paint alone (slowest of ten); a section of
# 1,000,000 symbols chosen, its symbol list filled and painted; and the
# item's test on 65,535 sections none of which is allocated. Best of three
# runs. Prints a Markdown table.
#
# usage: scripts/benchmark-memory-map.sh [--build DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/wine-bench.sh"
wine_bench proof_memmap_bench shown "$@"
echo "| sections, regions | map shown (s) | paint (ms) | 1,000,000 symbols listed (s) | no allocated sections: item test (ms) |"
echo "|---|---|---|---|---|"
awk -v s="$(field sections "$best")" -v r="$(field regions "$best")" -v shown="$(field shown "$best")" \
    -v paint="$(field paint "$best")" -v symbols="$(field symbols "$best")" -v test="$(field no_alloc_test "$best")" \
    'BEGIN { printf "| %d, %d | %.3f | %.1f | %.3f | %.2f |\n", s, r, shown, paint * 1000, symbols, test * 1000 }'
