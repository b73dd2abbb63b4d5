#!/usr/bin/env bash
# Walks the home screen by keyboard against the demo service and writes its
# pictures (update offer, home, drawer, genre list, filter, filtered home,
# search), the film page (details-*), then the downloads, About and update
# screens (downloads, downloads-queue, about, update-ready, update-downloading), at 1280x800
# and at 600x900 ("-narrow") into docs/screenshots.
# Fails when a step of the walk fails.
#   tools/screenshot/screenshot.sh [build dir]
# Environment: VYX_SCREENSHOT_DISPLAY (X display number for Xvfb; default:
# any free one), VYX_DEMO_PORT (the demo service's port; default 8443),
# VYX_SCREENSHOT_WALKS (which walks to run, of "home film downloads tv";
# default all).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${1:-$here/build/default}" && pwd)
bin="$build/bench/vyx-ui-snapshot"
[ -x "$bin" ] || { echo "screenshot: build the target vyx-ui-snapshot in $build first" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "screenshot: xvfb-run is missing (package xvfb)" >&2; exit 1; }
"$here/scripts/demo-service.sh" start >/dev/null
if [ -n "${VYX_DEMO_PORT:-}" ]; then
  VYX_CONFIG=$("$here/scripts/demo-service.sh" config)
  export VYX_CONFIG
fi
display_args=(-a)
[ -n "${VYX_SCREENSHOT_DISPLAY:-}" ] && display_args=(-n "$VYX_SCREENSHOT_DISPLAY")
walks=" ${VYX_SCREENSHOT_WALKS:-home film downloads tv} "
wanted() { [[ "$walks" == *" $1 "* ]]; }
out="$here/docs/screenshots"
mkdir -p "$out"
cd "$here"
status=0
# The wide walk accepts the update offer (and comes back), the narrow one skips it.
for run in "1280x800 '' install" "600x900 -narrow skip"; do
  eval "set -- $run"
  if wanted home; then
    echo "screenshot: $1"
    timeout 600 xvfb-run "${display_args[@]}" -s "-screen 0 ${1}x24" "$bin" --size "$1" --out "$out" --suffix "$2" --update-choice "$3" \
      | grep -v '^MainApi\.\|^HomeViewModel: ' || status=1
  fi
  # The film page of the first tile ("details-*").
  if wanted film; then
    echo "screenshot: film page, $1"
    timeout 600 xvfb-run "${display_args[@]}" -s "-screen 0 ${1}x24" "$bin" --size "$1" --out "$out" --suffix "$2" --walk film \
      | grep -v '^MainApi\.\|^HomeViewModel: ' || status=1
  fi
done
for run in "1280x800 ''" "600x900 -narrow"; do
  eval "set -- $run"
  wanted downloads || continue
  echo "screenshot: downloads and update, $1"
  timeout 600 xvfb-run "${display_args[@]}" -s "-screen 0 ${1}x24" "$bin" --size "$1" --out "$out" --suffix "$2" --walk downloads \
    | grep -v '^MainApi\.\|^HomeViewModel: \|^About: ' || status=1
done
# The live TV screens: the channel list and the player (controls, guide, channel
# strip, full screen), wide and narrow.
for size in 1280x800 600x900; do
  suffix=""; [ "$size" = 600x900 ] && suffix=-narrow
  wanted tv || continue
  echo "screenshot: tv $size"
  timeout 600 xvfb-run "${display_args[@]}" -s "-screen 0 ${size}x24" "$bin" --walk tv --size "$size" --out "$out" --suffix "$suffix" \
    | grep -v '^MainApi\.\|^HomeViewModel: \|^NativePlayer: \|^TvEpg: ' || status=1
done
exit $status
