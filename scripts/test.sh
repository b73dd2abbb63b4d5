#!/usr/bin/env bash
# Checks the layer table, installs what is missing, builds, and runs every test.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# An upward include fails before anything is built.
"$here/scripts/check-layers.sh"
"$here/scripts/setup.sh"
"$here/scripts/build.sh" default
cd "$here"
export QTWEBENGINE_DISABLE_SANDBOX=1
ctest --preset default "$@"
