#!/usr/bin/env bash
# Runs every test program whole, its cases in a new random order each time,
# in one process (the cases that need a process of their own still run
# alone), and repeats the whole run: a case that leans on what ran before it,
# or leaves behind what breaks the next, fails here. Usage:
#   scripts/test-whole.sh [repeats=3] [program-regex]
# Needs a built tree (scripts/test.sh builds one).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZELK_BUILD_DIR:-$here/build}
repeats=${1:-3}
only=${2:-.}
cd "$build"
# Each program once, with the filter CTest gives it (shards merged back).
mapfile -t programs < <(ctest --show-only=json-v1 | python3 -c '
import json, sys
seen = {}
for t in json.load(sys.stdin)["tests"]:
    cmd = t.get("command") or []
    if not cmd:
        continue  # a program not built (yet) has no command
    env = [p for p in t.get("properties", []) if p["name"] == "ENVIRONMENT"]
    env = env[0]["value"] if env else []
    if not any(e.startswith("GTEST_TOTAL_SHARDS=") for e in env):
        continue  # a case that runs alone
    flt = next((a for a in cmd[1:] if a.startswith("--gtest_filter=")), "--gtest_filter=*")
    seen.setdefault(cmd[0], flt)
for exe, flt in sorted(seen.items()):
    print(exe + " " + flt)
' | grep -E "$only")
export ZELK_BIN_DIR="$build/bin"
log=$(mktemp -d)
failed=0
for ((r = 1; r <= repeats; r++)); do
  printf '%s\n' "${programs[@]}" | (cd "$build/tests" && xargs -P "$(nproc)" -L 1 bash -c '
    exe=$0; flt=$1; name=$(basename "$exe")
    if GTEST_RANDOM_SEED=0 timeout 1200 "$exe" "$flt" --gtest_shuffle --gtest_brief=1 >"'"$log"'/$name.log" 2>&1; then
      echo "ok   $name"
    else
      echo "FAIL $name (log: '"$log"'/$name.log)"; grep -E "FAILED|Randomizing|signal|Segmentation" "'"$log"'/$name.log" | head -20
      exit 1
    fi') || failed=1
  echo "run $r of $repeats done"
done
[ $failed -eq 0 ] && echo "every program passed whole $repeats times" || { echo "some programs failed whole"; exit 1; }
