#!/usr/bin/env bash
# Installs every Debian package the project needs (only those missing) and
# configures the build tree. This is the only place that lists packages.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  # tool chain; time measures what the build and the tests cost
  g++ cmake ninja-build make ccache pkg-config time
  # the linker (lld links in a fraction of GNU ld's time)
  lld
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth
  # on-screen tests drive the program with real X input and read the screen,
  # with and without a window manager
  libx11-dev libxtst-dev openbox
  # the cursor the server shows, read back by the long-work screen test
  libxfixes-dev
  # the on-screen benchmarks hear of each change of the screen from the server
  libxdamage-dev
  # keyboard layouts set on the test servers (setxkbmap and its data)
  x11-xkb-utils xkb-data
  # fuzzing with libFuzzer
  clang libclang-rt-14-dev
  # scripts/format.sh
  clang-format
  # engine and platform layers
  zlib1g-dev libjpeg62-turbo-dev libpng-dev libfreetype-dev fonts-liberation
  libsdl2-dev libosmesa6-dev libcairo2-dev
  # printing tests read the PDF pages back
  poppler-utils
  libopenal-dev libfluidsynth-dev fluid-soundfont-gm
  libfcl-dev libcurl4-openssl-dev
  libavformat-dev libavcodec-dev libswscale-dev
  # the online reference's HTML view
  liblitehtml-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

build=${ZELK_BUILD_DIR:-$here/build}
# CI only runs the tests: it builds without debug information, which a
# developer keeps (ZELK_DEBUG_INFO=OFF in the environment does the same).
# It also optimises less (-O1): the tests do not need the speed the
# benchmarks measure; and it compiles each library's sources in batches,
# which parses their headers once a batch. It builds no benchmarks: they
# measure speed, which a CI run does not look at, and cost a tenth of its
# build.
debug_info=${ZELK_DEBUG_INFO:-ON}
optimize=${ZELK_OPTIMIZE:--O2}
unity=${ZELK_UNITY_LIBS:-OFF}
benchmarks=${ZELK_BUILD_BENCHMARKS:-ON}
if [ "${CI:-}" = true ]; then
  debug_info=OFF
  optimize=-O1
  unity=ON
  benchmarks=OFF
fi
# The code model of the build's targets, which the sanitizer plan reads
# (scripts/sanitize-plan.py), is asked for before the first configure.
mkdir -p "$build/.cmake/api/v1/query"
touch "$build/.cmake/api/v1/query/codemodel-v2"
fresh=""
if [ ! -f "$build/build.ninja" ]; then
  fresh=1
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELK_DEBUG_INFO="$debug_info" \
    -DZELK_OPTIMIZE="$optimize" -DZELK_UNITY_LIBS="$unity" -DZELK_BUILD_BENCHMARKS="$benchmarks" >/dev/null
fi
# ZELK_SANITIZED_TESTS_ONLY=ON (.ci/run's) leaves the programs the sanitizer
# plan runs under the sanitizers (scripts/sanitize.sh --plan) to the
# sanitizer build: the folder follows the plan, configured again whenever
# the plan differs from the one it holds; otherwise it runs every program.
leaves=""
if [ "${ZELK_SANITIZED_TESTS_ONLY:-OFF}" = ON ]; then
  # A reused folder is configured again first, so that the plan reads the
  # tree's targets as they are now.
  [ -n "${fresh:-}" ] || cmake -S "$here" -B "$build" >/dev/null
  leaves=$(ZELK_BUILD_DIR="$build" "$here/scripts/sanitize.sh" --programs)
  leaves=${leaves// /;}
fi
if [ "$(sed -n 's/^ZELK_PLAIN_LEAVES:STRING=//p' "$build/CMakeCache.txt")" != "$leaves" ]; then
  cmake -S "$here" -B "$build" -DZELK_PLAIN_LEAVES="$leaves" >/dev/null
fi
