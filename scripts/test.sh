#!/usr/bin/env bash
# Sets up a fresh machine if needed, builds everything and runs the whole
# test suite; prints CTest's summary.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZELK_BUILD_DIR:-$here/build}
"$here/scripts/setup.sh"
jobs=$(nproc)
# What the build and the tests cost (wall time and the CPU time of every
# process they ran), printed after the tests' summary.
costs=$(mktemp)
trap 'cat "$costs"; rm -f "$costs"' EXIT
/usr/bin/time -a -o "$costs" -f "build: %e s wall, %U s user + %S s system CPU" \
  cmake --build "$build" --parallel "$jobs"
cd "$build"
export GTEST_RANDOM_SEED=${GTEST_RANDOM_SEED:-1}
/usr/bin/time -a -o "$costs" -f "tests: %e s wall, %U s user + %S s system CPU" \
  ctest --output-on-failure --parallel "$jobs" --timeout 900 "$@"
