#!/usr/bin/env bash
# Lists the tracked C++ files that .clang-format would change; exit 1 if any.
# scripts/format.sh fixes them.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$here/scripts/format-files.sh" |
  xargs -0 -r -n 1 -P "$(nproc)" sh -c 'clang-format --style=file "$1" | cmp -s "$1" - || echo "$1"' sh > "$out"
if [ -s "$out" ]; then
  sort "$out"
  echo "check-format: $(wc -l < "$out") file(s) need formatting: bash scripts/format.sh" >&2
  exit 1
fi
