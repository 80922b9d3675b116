#!/usr/bin/env bash
# Builds the engine's and the players' test programs, with everything they
# load (render engine, plug-ins, building blocks, the players' modules and
# hosts), with AddressSanitizer and UndefinedBehaviorSanitizer in a build
# folder of their own, and runs them whole. The first fault ends its
# program: a use after free, an overflow, undefined behaviour, or memory
# still allocated at the end and no longer reachable.
#
#   scripts/sanitize.sh [ctest arguments...]    e.g. -R kernel_tests
#
# ZELK_ASAN_BUILD_DIR names the build folder (build-asan beside build/),
# ZELK_SANITIZE_JOBS the parallel jobs (the processor count).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZELK_ASAN_BUILD_DIR:-$here/build-asan}
jobs=${ZELK_SANITIZE_JOBS:-$(nproc)}

# The folders whose test programs run: the engine and the players, and the
# layers and plug-ins the engine loads while it plays.
folders=(engine renderengine players importers/3ds platform/sound platform/fendrel platform/fileloader platform/blocks)

"$here/scripts/setup.sh"
if [ ! -f "$build/build.ninja" ]; then
  # -O1: the sanitizers' own advice, and a third quicker to compile than -O2.
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELK_DEBUG_INFO=OFF \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG" \
    -DZELK_SANITIZE=address,undefined -DZELK_BUILD_BENCHMARKS=OFF >/dev/null
fi

# The programs CTest runs below those folders, by target name (read from
# the test files, which name them before they are built).
mapfile -t programs < <(
  for folder in "${folders[@]}"; do
    [ -d "$build/$folder" ] && find "$build/$folder" -name CTestTestfile.cmake
  done | xargs grep -hoE '^add_test\(\[=\[[^]]*\]=\] "[^"]+"' | sed -E 's/.*"([^"]+)"$/\1/' |
    xargs -n1 basename | sort -u)
cmake --build "$build" --parallel "$jobs" --target "${programs[@]}"

supp="$here/scripts/sanitize"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
# Undefined behaviour stops the program where it happens (the build makes
# it unrecoverable); a test that faults on purpose marks that function
# no_sanitize and says why.
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

status=0
for folder in "${folders[@]}"; do
  [ -d "$build/$folder" ] || continue
  (cd "$build/$folder" && ctest --output-on-failure --parallel "$jobs" --timeout 900 "$@") || status=1
done
exit $status
