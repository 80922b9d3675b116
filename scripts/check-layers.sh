#!/usr/bin/env bash
# The layering and naming checks of the authoring application. Each search
# below must find nothing; the script prints what they find and fails then.
set -uo pipefail
cd "$(dirname "$0")/.."
found=$(
    git grep -nE 'SendUINotification\(\s*[0-9]'
)
if [ -n "$found" ]; then
    echo "$found"
    exit 1
fi
