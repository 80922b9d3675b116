#!/usr/bin/env bash
# Sets up a fresh machine if needed, builds everything and runs the whole
# test suite; prints CTest's summary.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZELK_BUILD_DIR:-$here/build}
"$here/scripts/setup.sh"
jobs=$(nproc)
cmake --build "$build" --parallel "$jobs"
cd "$build"
export GTEST_RANDOM_SEED=${GTEST_RANDOM_SEED:-1}
ctest --output-on-failure --parallel "$jobs" --timeout 900 "$@"
