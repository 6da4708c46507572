#!/usr/bin/env bash
# Cross-check of the real program against readelf on the 32-bit little-endian
# ELF files Debian ships here: the i386 libraries, the libc6-dev-i386 objects
# and archive members, and the armhf and mipsel C libraries (with members).
#
# usage: crosscheck.sh WINE_RUN PREFIX INSPECT_EXE COMPARE WORKDIR [--full]
# A fixed sample of 40 files (10 per group, evenly spaced in sorted order) is
# checked unless --full is given or ZENTREL_FULL_CORPUS=1 is set. The files
# are opened by readback.exe under Wine, a batch per Wine start, and its report
# is compared with readelf on the host by COMPARE.
set -euo pipefail
wine_run=$1 prefix=$2 inspect=$3 compare=$4 work=$5
full=${ZENTREL_FULL_CORPUS:-0}
[ "${6:-}" = "--full" ] && full=1
per_group=10
batch=250

mkdir -p "$work"
members="$work/members"

# Archive members, extracted once per build tree (a name that repeats in
# one archive is kept once: the last member of that name).
if [ ! -f "$members/.done" ]; then
  rm -rf "$members"
  for archive in /usr/lib32/*.a /usr/arm-linux-gnueabihf/lib/*.a /usr/mipsel-linux-gnu/lib/*.a; do
    [ -f "$archive" ] || continue
    ar t "$archive" >/dev/null 2>&1 || continue # e.g. a linker script named .a
    dir="$members/$(echo "${archive#/usr/}" | tr / _)"
    mkdir -p "$dir"
    (cd "$dir" && ar x "$archive" 2>/dev/null) || true
  done
  touch "$members/.done"
fi

group_files() {
  case $1 in
    i386) find /usr/lib/i386-linux-gnu -type f ;;
    lib32) find /usr/lib32 -maxdepth 1 -type f; find "$members" -path "*/lib32_*" -type f ;;
    armhf) find /usr/arm-linux-gnueabihf/lib -type f; find "$members" -path "*/arm-linux-gnueabihf_*" -type f ;;
    mipsel) find /usr/mipsel-linux-gnu/lib -type f; find "$members" -path "*/mipsel-linux-gnu_*" -type f ;;
  esac 2>/dev/null | LC_ALL=C sort | "$compare" --filter
}

list="$work/files.txt"
: >"$list"
for group in i386 lib32 armhf mipsel; do
  group_files $group >"$work/group-$group.txt"
  n=$(wc -l <"$work/group-$group.txt")
  if [ "$full" = 1 ] || [ "$n" -le "$per_group" ]; then
    cat "$work/group-$group.txt" >>"$list"
  else
    # Evenly spaced picks: the same files on every run of one machine.
    awk -v n="$n" -v k="$per_group" 'BEGIN { for (i = 0; i < k; i++) pick[int((i + 0.5) * n / k) + 1] = 1 }
                                     pick[NR]' "$work/group-$group.txt" >>"$list"
  fi
  echo "crosscheck: group $group: $n files"
done
total=$(wc -l <"$list")
[ "$total" -gt 0 ] || { echo "crosscheck: no 32-bit LSB ELF files found"; exit 1; }
echo "crosscheck: checking $total files ($([ "$full" = 1 ] && echo full corpus || echo sample))"

rm -f "$work"/batch-* "$work"/report-*
sed 's|^|Z:|' "$list" | split -l "$batch" -d -a 4 - "$work/batch-"
status=0
for part in "$work"/batch-*; do
  report="$work/report-${part##*-}.txt"
  if ! "$wine_run" "$prefix" "$inspect" --limit 0 "@Z:$part" >"$report" 2>"$report.err"; then
    echo "crosscheck: readback.exe failed on the batch $part; last file begun:"
    grep '^FILE ' "$report" | tail -n1 || true
    grep -m1 TIMEOUT "$report.err" || true
    status=1
  fi
done
cat "$work"/report-*.txt >"$work/report.txt"
"$compare" "$work/report.txt" readelf || status=1
exit $status
