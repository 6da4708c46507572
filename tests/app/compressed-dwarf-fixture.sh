#!/usr/bin/env bash
# Builds an i386 program whose DWARF sections are zlib-compressed
# (SHF_COMPRESSED) for the bare-Windows start, checks they are, and writes
# llvm-dwarfdump's line tables beside it (OUT.debug-line).
# usage: compressed-dwarf-fixture.sh GCC READELF LLVM_DWARFDUMP SOURCE OUT
set -eu
gcc=$1 readelf=$2 dwarfdump=$3 source=$4 out=$5
mkdir -p "$(dirname "$out")"
cd "$(dirname "$source")"
"$gcc" -m32 -nostdlib -static -no-pie -e main -O1 -g -gz=zlib "$(basename "$source")" -o "$out"
# readelf -S -W: the flags column of .debug_line holds C when compressed.
if ! "$readelf" -S -W "$out" | grep -Eq '\.debug_line +PROGBITS +[0-9a-f]+ [0-9a-f]+ [0-9a-f]+ [0-9a-f]+ +[A-Z]*C'; then
  echo "compressed-dwarf-fixture: .debug_line of $out is not compressed" >&2
  "$readelf" -S -W "$out" >&2
  exit 1
fi
"$dwarfdump" --debug-line "$out" >"$out.debug-line"
