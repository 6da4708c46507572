#!/usr/bin/env bash
# An i386 program of COUNT instructions assembled with a line row for each
# (as --gdwarf-5), for the DWARF benchmark.
#
#   make-lines.sh COUNT OUT
set -euo pipefail
count=$1 out=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seq "$count" | sed 's/.*/nop/' >"$work/lines.s"
as --32 --gdwarf-5 -o "$work/lines.o" "$work/lines.s"
ld -m elf_i386 -e 0 -o "$out" "$work/lines.o"
