# Sourced by the benchmark scripts that run one tests/bench program under
# Wine and print its best figures; the sourcing script sets root.
#
# field KEY LINE: the value of KEY=... in a RESULT line.
field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<" $2" | tr -d "\r"; }

# wine_bench TARGET KEY [--build DIR]: runs TARGET.exe (built first when it is
# missing) three times and sets best to the RESULT line with the least KEY;
# exits when no run printed one.
wine_bench() {
  local target=$1 key=$2 build=$root/build/windows result
  shift 2
  if [ "${1:-}" = --build ]; then build=$(cd "$2" && pwd); fi
  local bench=$build/tests/bench/$target.exe
  if [ ! -x "$bench" ]; then
    cmake --preset windows -B "$build" >/dev/null
    cmake --build "$build" --target "$target" -j 6 >/dev/null
  fi
  best=
  for _ in 1 2 3; do
    result=$("$root/cmake/wine-run.sh" "$build/wineprefix" "$bench" | grep '^RESULT' || true)
    [ -n "$result" ] || continue
    if [ -z "$best" ] || awk -v a="$(field "$key" "$result")" -v b="$(field "$key" "$best")" 'BEGIN { exit !(a < b) }'; then
      best=$result
    fi
  done
  if [ -z "$best" ]; then
    echo "$(basename "$0" .sh): no figures" >&2
    exit 1
  fi
}
