#!/usr/bin/env bash
# Checks the code style, builds everything and runs every test: the portable
# code natively under ASan/UBSan, the Windows build under Wine, then the fuzz
# targets for a bounded time.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh
. scripts/xvfb.sh

jobs=$(nproc)
step() { echo; echo "== $*"; }

step "code style"
scripts/format.sh --check

step "native build and tests"
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
ctest --preset native

step "windows build and tests (Wine)"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
ctest --preset windows

step "fuzzing (${ZENTREL_FUZZ_SECONDS:-60} s per target)"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
scripts/fuzz.sh build/fuzz "${ZENTREL_FUZZ_SECONDS:-60}"

echo; echo "All tests passed."
