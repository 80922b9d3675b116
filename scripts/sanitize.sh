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
# With ZELK_SANITIZE_AUTHORING set, it also builds and runs the test
# programs of the authoring application (label "authoring"), the on-screen
# ones with ZELK itself, on their private X servers. "all" (or 1) builds
# every authoring part instrumented and runs every program. "turn" takes one
# of the groups below: the parts it names are instrumented (the others
# compile as the plain build does and come from the compiler cache) and its
# programs run. The group is the commit count of the checked-out tree
# modulo the number of groups, so that successive commits take them in turn
# and every program runs under the sanitizers once in that many commits
# (without a git checkout, the day number); ZELK_SANITIZE_SHARE picks one.
# Every report of a sanitizer, also from a program a test starts, is written
# to a file of its own in sanitizer-reports/ of the build folder; the script
# prints them and fails when there is one.
#
#   scripts/sanitize.sh [ctest arguments...]    e.g. -R kernel_tests
#
# ZELK_ASAN_BUILD_DIR names the build folder (build-asan beside build/),
# ZELK_SANITIZE_JOBS the parallel jobs (the processor count),
# ZELK_SANITIZE_AUTHORING "all", "turn" or unset (none) and
# ZELK_SANITIZE_SHARE the group to run (0 to the groups' count - 1), and
# ZELK_SANITIZED_HALF (0 or 1) the half of the engine's and players'
# programs to run (unset: all; a plain build configured with the same value
# takes the other half).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZELK_ASAN_BUILD_DIR:-$here/build-asan}
jobs=${ZELK_SANITIZE_JOBS:-$(nproc)}

# The groups "turn" takes: the authoring parts instrumented, then the
# programs run. Each program is in one group, and a group's parts are those
# its programs test (an on-screen program drives the editor whose part is
# named with it), so that each run compiles a tenth or less of the
# authoring code instrumented and runs a few of its programs so.
groups=(
  "controls paramui authoring/uikit authoring/host: controls_tests paramui_tests uikit_tests host_tests"
  "authoring/setups/base authoring/setups/colourbox authoring/setups/attributes authoring/setups/camera
   authoring/setups/curve authoring/setups/dataarray: setupbase_tests colorbox_tests setupattributes_tests
   camerasetup_tests curvesetup_tests dataarraysetup_tests"
  "authoring/setups/frame authoring/setups/grid authoring/setups/group authoring/setups/light
   authoring/setups/material authoring/setups/mesh: framesetup_tests gridsetup_tests groupsetup_tests
   lightsetup_tests materialsetup_tests meshsetup_tests"
  "authoring/setups/object3d authoring/setups/sound authoring/setups/sprite2d authoring/setups/sprite3d
   authoring/setups/texture authoring/setups/timemanager: object3dsetup_tests soundsetup_tests
   sprite2dsetup_tests sprite3dsetup_tests texturesetup_tests timemanager_tests"
  "authoring/managers authoring/wiring: level_editor_tests managers_tests wiring_program_tests"
  "authoring/layout3d: layout3d_tests xmesh_plugin_tests layout3d_screen_tests ZelkPicturesScreenTests"
  "authoring/schematic: schematic_model_tests schematic_editor_actions_tests schematic_editor_column_tests
   schematic_editor_creation_tests"
  "authoring/schematic: schematic_editor_debugger_tests schematic_editor_dialogs_tests schematic_editor_editing_tests
   schematic_editor_editor_tests schematic_editor_identities_tests"
  "authoring/schematic: schematic_editor_filterbox_tests schematic_editor_link_tests schematic_editor_panels_tests
   schematic_editor_selection_tests schematic_editor_vector_tests"
  "authoring/schematic: schematic_editor_view_tests schematic_editor_viewparts_tests SchematicScreenTests"
  "authoring/app: app_dialogs_tests app_instance_screen_tests app_level_tests app_objects_tests app_prefs_tests
   ZelkScenarioTests"
  "authoring/app: ZelkScreenTests ZelkNewUserScreenTests ZelkEditsScreenTests"
  "authoring/app: ZelkDesktopScreenTests ZelkScenarioScreenTests ZelkWindowManagerScreenTests"
)
mode=${ZELK_SANITIZE_AUTHORING:-}
[ "$mode" = 0 ] && mode=
[ "$mode" = 1 ] && mode=all
share=${ZELK_SANITIZE_SHARE:-}
parts="" programs=()
if [ "$mode" = turn ]; then
  if [ -z "$share" ]; then
    if commits=$(git -C "$here" rev-list --count HEAD 2>/dev/null); then
      share=$((commits % ${#groups[@]}))
    else
      share=$(($(date +%s) / 86400 % ${#groups[@]}))
    fi
  fi
  group=${groups[$share]}
  parts=${group%%:*}
  read -r -d '' -a programs <<<"${group#*:}" || true
elif [ -n "$mode" ] && [ "$mode" != all ]; then
  echo "sanitize: ZELK_SANITIZE_AUTHORING is all, turn or unset, not '$mode'" >&2
  exit 2
fi
# --programs: only print the authoring programs this run takes (none unless
# "turn"), for the plain build to leave out.
if [ "${1:-}" = --programs ]; then
  echo "${programs[*]}"
  exit 0
fi

# The packages are those scripts/setup.sh installs; the tree configured
# here is the sanitizers' own, and configured again when the parts it
# instruments change.
# -O1: the sanitizers' own advice, and a third quicker to compile than -O2.
# The folders it does not instrument compile as CI's plain build does
# (scripts/setup.sh with CI=true), so that after that build they come from
# the compiler cache.
parts_list=${parts// /;}
if [ ! -f "$build/build.ninja" ] ||
  [ "$(sed -n 's/^ZELK_SANITIZE_PARTS:STRING=//p' "$build/CMakeCache.txt")" != "$parts_list" ] ||
  [ "$(sed -n 's/^ZELK_SANITIZED_HALF:STRING=//p' "$build/CMakeCache.txt")" != "${ZELK_SANITIZED_HALF:-}" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELK_DEBUG_INFO=OFF \
    -DZELK_OPTIMIZE=-O1 -DZELK_SANITIZE=address,undefined -DZELK_BUILD_BENCHMARKS=OFF -DZELK_UNITY_LIBS=ON \
    -DZELK_SANITIZE_PARTS="$parts_list" -DZELK_SANITIZED_HALF="${ZELK_SANITIZED_HALF:-}" >/dev/null
fi

# The programs are those of the folders cmake/Zelk.cmake names: the
# engine's and players' (ZELK_SANITIZED_FOLDERS, label "sanitized", target
# sanitized_tests) and the authoring ones (label "authoring"; all of them:
# target sanitized_authoring_tests). Each program's target depends on the
# modules it loads, so building them builds only what they need.
mapfile -t authoring < <(cd "$build" && ctest -N -L '^authoring$' | sed -n 's/^ *Test *#[0-9]*: //p' |
  sed 's|[/.].*||' | sort -u)
# A new authoring program joins a group, or this fails: every program must
# come round.
grouped=" $(printf '%s ' "${groups[@]#*:}" | tr -s ' \n' '  ') "
missing=()
for program in "${authoring[@]}"; do
  [[ "$grouped" == *" $program "* ]] || missing+=("$program")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "sanitize: authoring programs in no group of scripts/sanitize.sh: ${missing[*]}" >&2
  exit 2
fi
targets=(sanitized_tests)
labels='^sanitized$'
left=()
case "$mode" in
  all) targets+=(sanitized_authoring_tests) labels='^(sanitized|authoring)$' ;;
  turn)
    echo "sanitize: authoring group $share of ${#groups[@]}: $parts instrumented; ${programs[*]}"
    targets+=("${programs[@]}")
    labels='^(sanitized|authoring)$'
    for program in "${authoring[@]}"; do
      [[ " ${programs[*]} " == *" $program "* ]] || left+=("$program")
    done
    ;;
esac
times=$(mktemp -d)
/usr/bin/time -v -o "$times/build" cmake --build "$build" --parallel "$jobs" --target "${targets[@]}"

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
skip=()
if [ ${#left[@]} -gt 0 ]; then
  skip=(-E "^($(IFS='|'; echo "${left[*]}"))([/.].*)?\$")
fi
/usr/bin/time -v -o "$times/tests" ctest --label-regex "$labels" "${skip[@]}" --output-on-failure \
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
