#!/usr/bin/env bash
# Configures and builds one preset (default: "default").
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
preset=${1:-default}
cd "$here"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -- -k 0
