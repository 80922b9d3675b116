#!/usr/bin/env bash
# Marks where a landing begins: writes the commit HEAD is at, the one the
# previous landing ended at, into .ci/landed and commits that file alone.
# The lead runs it on the main line when a session begins, before the
# session's branches are merged. The sanitizer plan's base and landing
# count: scripts/sanitize.sh --plan.
#
#   scripts/begin-landing.sh
set -euo pipefail
cd "$(dirname "$0")/.."
ended=$(git rev-parse --verify HEAD)
landed=.ci/landed
# Run twice, it leaves the landing begun by the first run.
if [ -f "$landed" ] && [ "$(git log -1 --format=%H -- "$landed")" = "$ended" ]; then
  echo "begin-landing: the landing has begun already ($landed: $(grep -v '^#' "$landed" | cut -c1-12))"
  exit 0
fi
mkdir -p .ci
cat >"$landed" <<EOF
# The commit the previous landing ended at: the sanitizer plan's base for
# the landing that follows (scripts/begin-landing.sh writes it).
$ended
EOF
git add "$landed"
git commit -q -m "Landing begins after ${ended:0:12}" -- "$landed"
echo "begin-landing: $landed holds ${ended:0:12}"
