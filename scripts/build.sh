#!/usr/bin/env bash
# Configures and builds one preset (default: "default").
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
preset=${1:-default}
cd "$here"
# Paths relative to the checkout, so clones in other folders share the compiler cache.
export CCACHE_BASEDIR="$here"
# Debug info names the build folder; leave it out of the hash so other folders hit too.
export CCACHE_NOHASHDIR=1
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -- -k 0
