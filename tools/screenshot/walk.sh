#!/usr/bin/env bash
# Pictures of the whole-application keyboard walk (tests/app/test_app_walk):
# every step's picture, wide (1280x800) and narrow (600x900, "-narrow"), into
# docs/screenshots/walk as NN-<step>.png. The walk starts its own demo service.
#   tools/screenshot/walk.sh [build dir]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${1:-$here/build/default}" && pwd)
bin="$build/tests/app/test_app_walk"
[ -x "$bin" ] || { echo "screenshot: build test_app_walk in $build first" >&2; exit 1; }
out="$here/docs/screenshots/walk"
mkdir -p "$out"
status=0
for run in "1280x800 ''" "600x900 -narrow"; do
  eval "set -- $run"
  echo "screenshot: whole-application walk at $1"
  QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software VYX_SECRET_STORE=memory QTWEBENGINE_DISABLE_SANDBOX=1 \
    QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu" \
    VYX_SCREENSHOT_DIR="$out" VYX_WALK_SIZE="$1" VYX_SCREENSHOT_SUFFIX="$2" \
    "$bin" -silent >/dev/null || { echo "screenshot: the walk failed at $1 (see $out/walk-failed$2.png)" >&2; status=1; }
done
exit $status
