#!/usr/bin/env bash
# The cross-check must be able to fail: the fixtures' report passes, and each
# single wrong text put into it (header, section, segment, symbol, dynamic
# symbol, tree, hex view) is reported as a mismatch.
#
# usage: compare_selftest.sh WINE_RUN PREFIX INSPECT_EXE COMPARE FIXTURE_DIR WORKDIR
set -euo pipefail
wine_run=$1 prefix=$2 inspect=$3 compare=$4 fixtures=$5 work=$6
mkdir -p "$work"
report=$work/fixtures.txt

files=()
for name in hello.o hello.elf hello-stripped.elf prog.o prog.elf shared.so; do files+=("Z:$fixtures/$name"); done
"$wine_run" "$prefix" "$inspect" "${files[@]}" >"$report"
if ! "$compare" "$report" >"$work/good.txt"; then
  cat "$work/good.txt"
  echo "selftest: the fixtures' own report does not pass"
  exit 1
fi

# description | sed program changing the first match only
mutations=(
  "machine|0,/^FIELD Machine:\tEM_386\$/s//FIELD Machine:\tEM_M32/"
  "entry point|0,/^FIELD Entry Point:\t0x08049000\$/s//FIELD Entry Point:\t0x08049001/"
  "section type|0,/^FIELD Type:\tSHT_PROGBITS\$/s//FIELD Type:\tSHT_NOBITS/"
  "section flags|0,/ (SHF_ALLOC | SHF_EXECINSTR)\$/s// (SHF_ALLOC)/"
  "section name|0,/^ITEM 1 \\.text\$/s//ITEM 1 .txet/"
  "section link|0,/^FIELD Section Link:\t[1-9]/s//FIELD Section Link:\t0/"
  "hex view size|0,/^HEX \\([1-9][0-9]*\\) /s//HEX 1\\1 /"
  "hex view last byte|0,/^HEX \\([1-9][0-9]*\\) \\(..\\) ..\$/s//HEX \\1 \\2 5A/"
  "segment type|0,/^FIELD Type:\tPT_LOAD\$/s//FIELD Type:\tPT_NULL/"
  "segment flags|0,/^FIELD Flags:\t0x00000005\$/s//FIELD Flags:\t0x00000004/"
  "symbol name|0,/^ROW _start\t/s//ROW _stort\t/"
  "symbol binding|0,/\tSTB_GLOBAL\t/s//\tSTB_WEAK\t/"
  "symbol section|0,/\tSHN_ABS\$/s//\tSHN_UNDEF/"
  "symbol size|0,/^ROW _start\t0x\\([0-9A-F]*\\)\t0x/s//ROW _start\t0x\\1\t0x1/"
  "missing symbol row|0,/^ROW _start\t/{//d}"
  "missing Segments item|0,/^ITEM 0 Segments\$/{//d}"
  "dynamic symbol name|/^ITEM 0 Dynamic Symbols\$/,\${s/^ROW compute_alias\t/ROW compute_alias2\t/}"
  "missing Dynamic Symbols item|0,/^ITEM 0 Dynamic Symbols\$/{//d}"
  "error box|0,/^CAPTION /s//ERROR This file isn't a valid ELF file.\nCAPTION /"
)
failed=0
for mutation in "${mutations[@]}"; do
  what=${mutation%%|*}
  program=${mutation#*|}
  sed "$program" "$report" >"$work/mutated.txt"
  if cmp -s "$report" "$work/mutated.txt"; then
    echo "selftest: '$what' changed nothing: the fixtures no longer show what it edits"
    failed=1
  elif "$compare" "$work/mutated.txt" >"$work/out.txt"; then
    echo "selftest: a wrong $what passed the cross-check"
    failed=1
  elif ! grep -q '^MISMATCH' "$work/out.txt"; then
    echo "selftest: a wrong $what failed without naming a mismatch"
    failed=1
  fi
done
[ "$failed" = 0 ] && echo "selftest: the fixtures pass and all ${#mutations[@]} wrong texts are caught"
exit $failed
