#!/usr/bin/env bash
# Builds the engine's and the players' test programs, with the engine and
# the modules it loads (render engine, plug-ins, building blocks, the
# players' modules and hosts), with AddressSanitizer and
# UndefinedBehaviorSanitizer in a build folder of their own, and runs them
# whole. The first fault ends its program: a use after free, an overflow,
# undefined behaviour, or memory still allocated at the end and no longer
# reachable. The lower platform libraries they use (kernel services, window
# system, class library...) are linked with the sanitizers' run time but not
# instrumented: they compile as CI's plain build does and come from the
# compiler cache. Only those targets are built (at -O1, without debug
# information), and the script ends with the wall and processor time of its
# build and of its tests. CI runs it after the plain build and suite.
#
#   scripts/sanitize.sh [ctest arguments...]    e.g. -R kernel_tests
#
# ZELK_ASAN_BUILD_DIR names the build folder (build-asan beside build/),
# ZELK_SANITIZE_JOBS the parallel jobs (the processor count).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZELK_ASAN_BUILD_DIR:-$here/build-asan}
jobs=${ZELK_SANITIZE_JOBS:-$(nproc)}

# The packages are those scripts/setup.sh installs; the tree configured
# here is the sanitizers' own.
if [ ! -f "$build/build.ninja" ]; then
  # -O1: the sanitizers' own advice, and a third quicker to compile than -O2.
  # The folders it does not instrument compile as CI's plain build does
  # (scripts/setup.sh with CI=true), so that after that build they come
  # from the compiler cache.
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELK_DEBUG_INFO=OFF \
    -DZELK_OPTIMIZE=-O1 -DZELK_SANITIZE=address,undefined -DZELK_BUILD_BENCHMARKS=OFF -DZELK_UNITY_LIBS=ON >/dev/null
fi

# The programs are those of the folders cmake/Zelk.cmake names
# (ZELK_SANITIZED_FOLDERS), gathered in the target sanitized_tests and
# labelled "sanitized". Each program's target depends on the modules it
# loads, so building them builds only what they need.
times=$(mktemp -d)
/usr/bin/time -v -o "$times/build" cmake --build "$build" --parallel "$jobs" --target sanitized_tests

supp="$here/scripts/sanitize"
# A quarter of the default quarantine: freed memory still waits for 64 MB of
# later frees before it is handed out again, and the programs that play
# thousands of compositions map a quarter as many fresh pages (a sixth less
# processor time in the reference test, most of it the kernel's).
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0:quarantine_size_mb=64"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
# Undefined behaviour stops the program where it happens (the build makes
# it unrecoverable); a test that faults on purpose marks that function
# no_sanitize and says why.
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# The video layer's decoders pull in the OpenMP run time (through the
# resampler), which allocates a little as it starts and keeps it till the
# process ends. A test that loads and unloads the render engine unloads it
# too, and what it kept is then reported as leaked from a module no longer
# there, where no suppression can name it. Loaded first, after the
# sanitizers' own run time (which must come first), it stays.
cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
gomp=$("$cxx" -print-file-name=libgomp.so.1)
if [ -e "$gomp" ]; then
  export LD_PRELOAD="$("$cxx" -print-file-name=libasan.so) $gomp"
fi

status=0
cd "$build"
/usr/bin/time -v -o "$times/tests" ctest --label-regex '^sanitized$' --output-on-failure --parallel "$jobs" \
  --timeout 900 "$@" || status=1

# Wall time, and processor time (user + system) in minutes, of each step.
summary() {
  awk -v step="$1" -F': ' '
    /Elapsed \(wall clock\)/ { wall = $2 }
    /User time/ { user = $2 }
    /System time/ { sys = $2 }
    END { printf "sanitize %s: wall %s, CPU %.1f min (user %.0f s, system %.0f s)\n", step, wall, (user + sys) / 60, user, sys }
  ' "$2"
}
summary build "$times/build"
summary tests "$times/tests"
rm -rf "$times"
exit $status
