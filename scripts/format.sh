#!/usr/bin/env bash
# Formats every C++ source and header the repository tracks with the style
# in .clang-format.
#
#   scripts/format.sh           rewrites the files in place
#   scripts/format.sh --check   changes nothing; lists each difference and
#                               fails when a file is not formatted
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
format=${CLANG_FORMAT:-clang-format}
if ! command -v "$format" >/dev/null; then
    echo "format.sh: $format not found (apt-get install clang-format)" >&2
    exit 2
fi
mode=(-i)
case "${1:-}" in
    --check) mode=(--dry-run -Werror) ;;
    "") ;;
    *) echo "usage: scripts/format.sh [--check]" >&2; exit 2 ;;
esac
git ls-files -z -- '*.cpp' '*.h' | xargs -0 -r -n 50 -P "$(nproc)" "$format" --style=file "${mode[@]}"
