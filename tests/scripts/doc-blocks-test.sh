#!/usr/bin/env bash
# scripts/doc-blocks.sh, which scripts/benchmark.sh writes docs/performance.md
# with, over sample documents: the figures go between their markers and every
# other line stays, the text within the same sections included.
set -u
. "$(cd "$(dirname "$0")/../.." && pwd)/scripts/doc-blocks.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $1"; failures=$((failures + 1)); }
# same NAME EXPECTED-FILE ACTUAL-FILE
same() {
  if diff -u "$2" "$3" >"$work/diff"; then echo "ok   $1"; else fail "$1"; cat "$work/diff"; fi
}

# Figures with what a table holds: pipes, a backslash, an ampersand, a dollar.
cat >"$work/figures" <<'X'
2027-01-04, 15 cores. Release executable `Zentrel.exe`: 2556416 bytes.

| file | readelf -s -W \| sort (s) | a & b | $HOME |
|---|---|---|---|
| prog.elf | 0.227 | 1 | 2 |
X

# A section with text of its own above and below its block, and another
# section's block that stays as it was.
cat >"$work/doc" <<'X'
# Performance

Text of the document.

## Last run

Written by hand: how the machine was idle.

<!-- begin last-run: written by scripts/benchmark.sh -->
2026-12-25, old figures.

| old | table |
<!-- end last-run -->

Written by hand after the figures: what they show.

## List commands

<!-- begin list-commands: written by scripts/benchmark.sh -->
| list | figures |
<!-- end list-commands -->

## DWARF

Hand-made figures.
X
cp "$work/doc" "$work/doc.before"
doc_block_write "$work/doc" last-run "Last run" "$work/figures" scripts/benchmark.sh || fail "replace: status $?"
{ sed -n '1,9p' "$work/doc.before"; cat "$work/figures"; sed -n '13,$p' "$work/doc.before"; } >"$work/expected"
same replace "$work/expected" "$work/doc"

# Written again with the same figures: nothing changes.
cp "$work/doc" "$work/doc.once"
doc_block_write "$work/doc" last-run "Last run" "$work/figures" scripts/benchmark.sh || fail "again: status $?"
same again "$work/doc.once" "$work/doc"

# A block that the document lacks: appended under its heading, the rest kept.
doc_block_write "$work/doc" memory-map "Memory map" "$work/figures" scripts/benchmark.sh || fail "append: status $?"
{
  cat "$work/doc.once"
  printf '\n## Memory map\n\n<!-- begin memory-map: written by scripts/benchmark.sh -->\n'
  cat "$work/figures"
  echo "<!-- end memory-map -->"
} >"$work/expected"
same append "$work/expected" "$work/doc"

# Damaged documents are left alone and the write fails: a block begun and
# not ended, a block begun twice.
printf '# P\n\n<!-- begin last-run: written by scripts/benchmark.sh -->\ntext that must stay\n' >"$work/unended"
printf '<!-- begin last-run: written by x -->\n<!-- end last-run -->\n<!-- begin last-run: written by x -->\n<!-- end last-run -->\n' >"$work/twice"
for name in unended twice; do
  cp "$work/$name" "$work/$name.before"
  if doc_block_write "$work/$name" last-run "Last run" "$work/figures" scripts/benchmark.sh 2>/dev/null; then
    fail "$name: written"
  else
    same "$name" "$work/$name.before" "$work/$name"
  fi
done

if [ $failures -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
