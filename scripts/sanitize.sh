#!/usr/bin/env bash
# Builds the test programs of the engine and the players, and of the
# authoring application, with the engine and the modules it loads (render
# engine, plug-ins, building blocks, the players' modules and hosts) and the
# authoring program ZELK with its editors, controls and panels, with
# AddressSanitizer and UndefinedBehaviorSanitizer in a build folder of their
# own, and runs them whole. The first fault ends its program: a use after
# free, an overflow, undefined behaviour, or memory still allocated at the
# end and no longer reachable. The lower platform libraries they use (kernel
# services, window system, class library...) are linked with the sanitizers'
# run time but not instrumented: they compile as CI's plain build does and
# come from the compiler cache. Only those targets are built (at -O1,
# without debug information), and the script ends with the wall and
# processor time of its build and of its tests. CI runs it after the plain
# build and suite.
#
# With ZELK_SANITIZE_AUTHORING set, it also builds and runs test programs of
# the authoring application (label "authoring"), the on-screen ones with ZELK
# itself built with the sanitizers on their private X servers: all of them
# for 1, else one of that many shares of about equal count, by name. The
# share is the commit count of the checked-out tree modulo the number of
# shares, so that successive commits take the shares in turn (without a git
# checkout, the day number); ZELK_SANITIZE_SHARE picks one. Every report of
# a sanitizer, also from a program a test starts, is written to a file of
# its own in sanitizer-reports/ of the build folder; the script prints them
# and fails when there is one.
#
#   scripts/sanitize.sh [ctest arguments...]    e.g. -R kernel_tests
#
# ZELK_ASAN_BUILD_DIR names the build folder (build-asan beside build/),
# ZELK_SANITIZE_JOBS the parallel jobs (the processor count),
# ZELK_SANITIZE_AUTHORING the number of authoring shares (unset or 0: none;
# 1: all) and ZELK_SANITIZE_SHARE the share to run (0 to shares - 1).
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

# The programs are those of the folders cmake/Zelk.cmake names: the
# engine's and players' (ZELK_SANITIZED_FOLDERS, label "sanitized", target
# sanitized_tests) and the authoring ones (ZELK_SANITIZED_AUTHORING_FOLDERS,
# label "authoring", target sanitized_authoring_tests). Each program's
# target depends on the modules it loads, so building them builds only what
# they need.
shares=${ZELK_SANITIZE_AUTHORING:-0}
share=${ZELK_SANITIZE_SHARE:-}
if [ -z "$share" ] && [ "$shares" -gt 1 ]; then
  if commits=$(git -C "$here" rev-list --count HEAD 2>/dev/null); then
    share=$((commits % shares))
  else
    share=$(($(date +%s) / 86400 % shares))
  fi
fi
# The authoring programs, by name: CTest's tests are the programs, their
# shards (name/N) and their cases run alone (name.Case).
mapfile -t authoring < <(cd "$build" && ctest -N -L '^authoring$' | sed -n 's/^ *Test *#[0-9]*: //p' |
  sed 's|[/.].*||' | sort -u)
chosen=() left=()
for i in "${!authoring[@]}"; do
  if [ "$shares" -eq 1 ] || { [ "$shares" -gt 1 ] && [ $((i % shares)) -eq "$share" ]; }; then
    chosen+=("${authoring[$i]}")
  else
    left+=("${authoring[$i]}")
  fi
done
if [ "$shares" -gt 0 ]; then
  echo "sanitize: authoring programs ${share:-all} of $shares: ${#chosen[@]} of ${#authoring[@]} (${chosen[*]})"
fi
times=$(mktemp -d)
/usr/bin/time -v -o "$times/build" cmake --build "$build" --parallel "$jobs" --target sanitized_tests "${chosen[@]}"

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
  export LD_PRELOAD="$("$cxx" -print-file-name=libasan.so) $gomp"
fi

status=0
cd "$build"
skip=()
if [ ${#left[@]} -gt 0 ]; then
  skip=(-E "^($(IFS='|'; echo "${left[*]}"))([/.].*)?\$")
fi
/usr/bin/time -v -o "$times/tests" ctest --label-regex '^(sanitized|authoring)$' "${skip[@]}" --output-on-failure \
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
