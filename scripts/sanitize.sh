#!/usr/bin/env bash
# Builds the test programs of the sanitizer plan with AddressSanitizer and
# UndefinedBehaviorSanitizer in a build folder of their own (at -O1, without
# debug information) and runs them whole. The first fault ends its program:
# a use after free, an overflow, undefined behaviour, or memory still
# allocated at the end and no longer reachable. Every report, also from a
# program a test starts, goes to a file of its own in sanitizer-reports/ of
# the build folder; the script prints them and fails when there is one, and
# ends with the wall and processor time of its build and of its tests.
# Which programs and why: scripts/sanitize.sh --plan.
#
#   scripts/sanitize.sh [ctest arguments...]    e.g. -R kernel_tests
#   scripts/sanitize.sh --plan                  prints the plan and why
#   scripts/sanitize.sh --programs              prints the planned programs
#
# ZELK_ASAN_BUILD_DIR names the build folder (build-asan beside build/),
# ZELK_SANITIZE_JOBS the parallel jobs (the processor count),
# ZELK_SANITIZE_PLAN the plan, and ZELK_SANITIZE_BASE, ZELK_SANITIZE_TURN
# and ZELK_SANITIZE_BUDGET the change's base commit, the turn's number and
# the budget of a "change" plan.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZELK_ASAN_BUILD_DIR:-$here/build-asan}
jobs=${ZELK_SANITIZE_JOBS:-$(nproc)}
mode=${ZELK_SANITIZE_PLAN:-engine}
case "$mode" in
  engine | all | change) ;;
  *)
    echo "sanitize: ZELK_SANITIZE_PLAN is engine, all or change, not '$mode'" >&2
    exit 2
    ;;
esac

# The plan reads the targets of a configured build folder: the plain one when
# there is one (CI's, configured first), else this script's own.
plain=${ZELK_BUILD_DIR:-$here/build}
configure() {
  mkdir -p "$build/.cmake/api/v1/query"
  touch "$build/.cmake/api/v1/query/codemodel-v2"
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELK_DEBUG_INFO=OFF \
    -DZELK_OPTIMIZE=-O1 -DZELK_SANITIZE=address,undefined -DZELK_BUILD_BENCHMARKS=OFF -DZELK_UNITY_LIBS=ON \
    -DZELK_SANITIZE_PARTS="$1" >/dev/null
}
if [ -f "$plain/CMakeCache.txt" ] && [ -f "$plain/test-programs.txt" ]; then
  model=$plain
else
  [ -f "$build/build.ninja" ] && [ -f "$build/test-programs.txt" ] || configure none
  model=$build
fi
plan() {
  python3 "$here/scripts/sanitize-plan.py" --source "$here" --build "$model" --mode "$mode" "$@"
}
case "${1:-}" in
  --plan)
    plan --print why
    echo
    plan
    exit 0
    ;;
  --programs)
    plan --print programs
    exit 0
    ;;
esac
plan
read -r -a programs <<<"$(plan --print programs)"
parts=$(plan --print parts)

# The packages are those scripts/setup.sh installs; the tree configured
# here is the sanitizers' own, and configured again when the parts the plan
# instruments change.
# -O1: the sanitizers' own advice, and a third quicker to compile than -O2.
# The folders it does not instrument compile as CI's plain build does
# (scripts/setup.sh with CI=true), so that after that build they come from
# the compiler cache.
if [ ! -f "$build/build.ninja" ] ||
  [ "$(sed -n 's/^ZELK_SANITIZE_PARTS:STRING=//p' "$build/CMakeCache.txt")" != "$parts" ]; then
  configure "$parts"
fi

if [ ${#programs[@]} -eq 0 ]; then
  echo "sanitize: the plan holds no program"
  exit 0
fi
times=$(mktemp -d)
/usr/bin/time -v -o "$times/build" cmake --build "$build" --parallel "$jobs" --target "${programs[@]}"

supp="$here/scripts/sanitize"
# A quarter of the default quarantine: freed memory still waits for 64 MB of
# later frees before it is handed out again, and the programs that play
# thousands of compositions map a quarter as many fresh pages (a sixth less
# processor time in the reference test, most of it the kernel's).
# Each report goes to a file of its own (the program's name and process
# id), so that one from a program a test started is seen too.
reports="$build/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0:quarantine_size_mb=64:log_path=$reports/asan:log_exe_name=1"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
# Undefined behaviour stops the program where it happens (the build makes
# it unrecoverable); a test that faults on purpose marks that function
# no_sanitize and says why.
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$reports/ubsan:log_exe_name=1"

# The video layer's decoders pull in the OpenMP run time (through the
# resampler), which allocates a little as it starts and keeps it till the
# process ends. A test that loads and unloads the render engine unloads it
# too, and what it kept is then reported as leaked from a module no longer
# there, where no suppression can name it. Loaded first, after the
# sanitizers' own run time (which must come first), it stays.
cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
gomp=$("$cxx" -print-file-name=libgomp.so.1)
if [ -e "$gomp" ]; then
  # clang links its run time into each program, ahead of any preload; GCC's
  # is a library of its own, preloaded first.
  case "$("$cxx" --version)" in
    *clang*) export LD_PRELOAD="$gomp" ;;
    *) export LD_PRELOAD="$("$cxx" -print-file-name=libasan.so) $gomp" ;;
  esac
fi

status=0
cd "$build"
# The planned programs alone, each whole (or in its shards and ALONE cases).
only="^($(IFS='|'; echo "${programs[*]}"))([/.].*)?\$"
/usr/bin/time -v -o "$times/tests" ctest -R "$only" --output-on-failure \
  --parallel "$jobs" --timeout 900 "$@" || status=1
# What the sanitizers reported, the programs the tests started included.
for report in "$reports"/*; do
  [ -e "$report" ] || continue
  echo "sanitize: report $(basename "$report"):"
  cat "$report"
  status=1
done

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
