#!/usr/bin/env bash
# Builds the Debian package of the client: build/release/vyx_<version>_<arch>.deb.
# Installs what is missing first; safe to run again.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$here/scripts/setup.sh"
"$here/scripts/build.sh" release
cd "$here/build/release"
cpack -G DEB
ls -1 "$here"/build/release/vyx_*.deb
