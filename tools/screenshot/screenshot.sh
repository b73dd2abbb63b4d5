#!/usr/bin/env bash
# Screenshots of the home screen, drawer, filter dialog and search overlay
# at 1280x800 and 600x900 into docs/screenshots, against the demo service.
#   tools/screenshot/screenshot.sh [build dir]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$here/build/default}
bin="$build/bench/vyx-ui-snapshot"
[ -x "$bin" ] || { echo "screenshot: build the target vyx-ui-snapshot in $build first" >&2; exit 1; }
"$here/scripts/demo-service.sh" start >/dev/null
out="$here/docs/screenshots"
mkdir -p "$out"
for size in 1280x800 600x900; do
  suffix=""
  [ "$size" = 1280x800 ] || suffix="-narrow"
  xvfb-run -a -s "-screen 0 ${size}x24" "$bin" --size "$size" --out "$out" --suffix "$suffix"
done
