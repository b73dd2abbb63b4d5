#!/usr/bin/env bash
# Formats every tracked C++ file in place with .clang-format.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
"$here/scripts/format-files.sh" | xargs -0 -r -n 20 -P "$(nproc)" clang-format -i --style=file
