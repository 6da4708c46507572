#!/usr/bin/env bash
# Opens FILE (or a bundled sample) in Zentrel under Wine.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)" --target Zentrel 2>/dev/null || {
  echo "The viewer is not built yet in this checkout."; exit 1; }
