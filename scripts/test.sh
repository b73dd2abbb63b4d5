#!/usr/bin/env bash
# Checks the layer table, installs what is missing, builds, and runs every test.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# An upward include fails before anything is built.
"$here/scripts/check-layers.sh"
"$here/scripts/setup.sh"
# CI (CI=true) builds the "ci" preset: the same tests, compiled for a cold
# machine (no debug information, precompiled headers). Developers keep
# RelWithDebInfo in build/default.
preset=default
if [ "${CI:-}" = "true" ]; then
  preset=ci
fi
"$here/scripts/build.sh" "$preset"
cd "$here"
export QTWEBENGINE_DISABLE_SANDBOX=1
ctest --preset "$preset" "$@"
