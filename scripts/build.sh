#!/usr/bin/env bash
# Configures and builds into build/. Extra arguments go to CMake.
# ORVEX_JOBS limits the parallel jobs (default: ninja's own choice).
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
jobs=()
if [[ -n "${ORVEX_JOBS:-}" ]]; then
  jobs=(-j "$ORVEX_JOBS")
fi
ninja -C build "${jobs[@]}"
