#!/usr/bin/env bash
# Sets up a fresh machine if needed, builds everything, then plays the
# sample composition in the ActiveX player control, embedded by our
# container ZelkAXHost: in a window when a display is present (close the
# window to end), else headless for 300 frames. The last frame is kept as
# a PNG, whose path is printed last. Arguments replace the composition
# and add host options (see ZelkAXHost's usage).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZELK_BUILD_DIR:-$here/build}
"$here/scripts/setup.sh"
cmake --build "$build" --parallel "$(nproc)"
args=(--out "$build/frames/run-last-frame.png")
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  args+=(--window)
fi
if [ $# -eq 0 ]; then
  set -- sample.qcp
fi
exec "$build/bin/ZelkAXHost" "${args[@]}" "$@"
