#!/usr/bin/env bash
# Checks the code style and the folders' layers, builds everything and runs
# every test: the portable code natively under ASan/UBSan, the Windows build
# under Wine, and beside it the fuzz targets for a bounded time.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh
. scripts/xvfb.sh

jobs=$(nproc)
step() { echo; echo "== $*"; }

step "code style and layers"
scripts/format.sh --check
scripts/check-layers.py

step "native build and tests"
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
ctest --preset native

# The fuzz targets run beside the Windows tests, which mostly wait on Wine:
# their output is kept and shown after them.
fuzz_log=$(mktemp)
trap 'rm -f "$fuzz_log"; zentrel_stop_display' EXIT
(
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$jobs"
  scripts/fuzz.sh build/fuzz "${ZENTREL_FUZZ_SECONDS:-60}"
) >"$fuzz_log" 2>&1 &
fuzz_pid=$!

step "windows build and tests (Wine)"
windows_status=0
cmake --preset windows >/dev/null
{ cmake --build --preset windows -j "$jobs" && ctest --preset windows; } || windows_status=$?

step "fuzzing (${ZENTREL_FUZZ_SECONDS:-60} s per target)"
fuzz_status=0
wait "$fuzz_pid" || fuzz_status=$?
grep -v '^\[[0-9]*/[0-9]*\]' "$fuzz_log" || true
if [ "$windows_status" -ne 0 ] || [ "$fuzz_status" -ne 0 ]; then
  echo; echo "Tests failed (windows: $windows_status, fuzzing: $fuzz_status)."
  exit 1
fi

echo; echo "All tests passed."
