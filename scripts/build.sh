#!/usr/bin/env bash
# Configures and builds one preset (default: "default"): everything, or only the
# targets named after the preset (and what they need).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
preset=${1:-default}
shift || true
cd "$here"
# Paths relative to the checkout, so clones in other folders share the compiler cache.
export CCACHE_BASEDIR="$here"
# Debug info names the build folder; leave it out of the hash so other folders hit too.
export CCACHE_NOHASHDIR=1
cmake --preset "$preset" >/dev/null
targets=()
if [ $# -gt 0 ]; then
  targets=(--target "$@")
fi
cmake --build --preset "$preset" "${targets[@]}" -- -k 0
