#!/usr/bin/env bash
# Pictures of the film player: the keyboard walk of test_player_screen against
# the demo service, under Xvfb, keeping docs/screenshots/player.png and
# player-fullscreen.png (1280x800) and player-narrow.png (600x900).
#   tools/screenshot/player.sh [build dir] [display number]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${1:-$here/build/default}" && pwd)
display=${2:-65}
bin="$build/tests/ui/screens/player/test_player_screen"
[ -x "$bin" ] || { echo "screenshot: build the target test_player_screen in $build first" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "screenshot: xvfb-run is missing (package xvfb)" >&2; exit 1; }
out="$here/docs/screenshots"
mkdir -p "$out"
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
export QTWEBENGINE_DISABLE_SANDBOX=1 QT_QUICK_BACKEND=software VYX_SECRET_STORE=memory
export QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu --disable-background-networking --disable-component-update"
for run in "1280x800 ''" "600x900 -narrow"; do
  eval "set -- $run"
  echo "screenshot: player $1"
  VYX_SCREENSHOT_DIR=$shots VYX_SCREENSHOT_SIZE=$1 VYX_SCREENSHOT_SUFFIX=$2 \
    xvfb-run -n "$display" -s "-screen 0 ${1}x24" "$bin" playsWithTheKeyboard >"$shots/log$2.txt" 2>&1 \
    || { tail -40 "$shots/log$2.txt" >&2; exit 1; }
done
cp "$shots/player.png" "$shots/player-fullscreen.png" "$shots/player-narrow.png" "$out/"
echo "screenshot: $out/player.png $out/player-fullscreen.png $out/player-narrow.png"
