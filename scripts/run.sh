#!/usr/bin/env bash
# Sets up a fresh machine if needed, builds everything and starts what the
# suite can run so far.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZELK_BUILD_DIR:-$here/build}
"$here/scripts/setup.sh"
cmake --build "$build" --parallel "$(nproc)"
if [ -x "$build/bin/ZELK" ]; then
  exec "$build/bin/ZELK" "$@"
fi
echo "The authoring application is not built yet. What runs so far:"
echo "  the platform layers and the engine library in $build/bin, exercised by"
echo "  the test suite (scripts/test.sh)."
ls "$build/bin"
