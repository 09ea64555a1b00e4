#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs every test.
# It builds in build-test/; ORVEX_SANITIZE=address,undefined builds with sanitizers (in build-sanitize/).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

# The house rules that no compiler checks: includes run downward, the code is in the house format.
bash scripts/check-layers.sh
bash scripts/check-format.sh
python3 scripts/check-unity-names.py

# The test build has a folder of its own, apart from the users' build/ (scripts/build.sh): its
# libraries carry line tables instead of full debug information, which makes it cheaper to build.
build=build-test
extra=(-DORVEX_DEBUG_INFO=lines)
if [[ -n "${ORVEX_SANITIZE:-}" ]]; then
  build=build-sanitize
  extra=(-DORVEX_SANITIZE="$ORVEX_SANITIZE")
fi

# The compiler cache, when installed, makes a second run on the same machine fast; benchmarks are
# not tests and are left out.
if command -v ccache > /dev/null; then
  extra+=(-DORVEX_CCACHE=ON)
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEX_WERROR=ON -DORVEX_BUILD_BENCH=OFF "${extra[@]}"
jobs=()
if [[ -n "${ORVEX_JOBS:-}" ]]; then
  jobs=(-j "$ORVEX_JOBS")
fi
ninja -C "$build" "${jobs[@]}"

# Tests run offscreen (each test sets QT_QPA_PLATFORM itself); no display is needed.
# Two at a time: timing tests stay steady on a loaded or small machine, and the suite is short.
test_jobs=${ORVEX_TEST_JOBS:-2}
ctest --test-dir "$build" --output-on-failure --timeout 300 -j "$test_jobs"
