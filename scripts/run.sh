#!/usr/bin/env bash
# Sets up a fresh machine if needed and builds everything. With a display,
# it then starts the authoring application ZELK on screen (close it with
# its Quit button or File > Exit). Without one, it plays the sample composition headless for 300
# frames in the ActiveX player control, embedded by our container
# ZelkAXHost, keeps the last frame as a PNG and prints its path last;
# arguments then replace the composition and add host options (see
# ZelkAXHost's usage).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZELK_BUILD_DIR:-$here/build}
"$here/scripts/setup.sh"
cmake --build "$build" --parallel "$(nproc)"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  ZELK_WINDOW_BACKEND=sdl exec "$build/bin/ZELK"
fi
args=(--out "$build/frames/run-last-frame.png")
if [ $# -eq 0 ]; then
  set -- sample.qcp
fi
exec "$build/bin/ZelkAXHost" "${args[@]}" "$@"
