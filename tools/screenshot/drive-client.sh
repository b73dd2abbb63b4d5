#!/usr/bin/env bash
# Drives the real client by keyboard under Xvfb with xdotool, as a remote
# user would, against the demo service, and keeps a picture of each step for
# a person to look at: the update offer, the filter with two genres, its chip,
# a search, paging down the grid and the drawer. It checks nothing itself
# (tools/screenshot/screenshot.sh does, on the same screens).
#   tools/screenshot/drive-client.sh [build dir] [picture folder]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${1:-$here/build/default}" && pwd)
out=${2:-/tmp/vyx-drive}
bin="$build/src/app/vyx"
[ -x "$bin" ] || { echo "drive: build the target vyx in $build first" >&2; exit 1; }
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "drive: $tool is missing (packages xvfb, xdotool, imagemagick)" >&2; exit 1; }
done
"$here/scripts/demo-service.sh" start >/dev/null
mkdir -p "$out"

# A display of our own and a new, empty data directory.
display=:$((100 + RANDOM % 400))
data=$(mktemp -d)
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
client=""
cleanup() {
  [ -n "$client" ] && kill "$client" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$data"
}
trap cleanup EXIT
export DISPLAY=$display
for _ in $(seq 1 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

cd "$here"
HOME=$data LOCALAPPDATA=$data USERPROFILE=$data XDG_CONFIG_HOME=$data/config XDG_CACHE_HOME=$data/cache \
  XDG_RUNTIME_DIR=$data QTWEBENGINE_DISABLE_SANDBOX=1 "$bin" >"$out/client.log" 2>&1 &
client=$!
xdotool search --sync --name '^VYX$' windowfocus --sync >/dev/null
# Keep the pointer out of the way: a hover looks like a second focus.
xdotool mousemove 1279 799

step=0
shot() {
  step=$((step + 1))
  import -window root "$out/$(printf '%02d' "$step")-$1.png"
  echo "drive: $(printf '%02d' "$step")-$1.png"
}
keys() { xdotool key --delay 120 "$@"; sleep 0.6; }

sleep 6                      # splash, first page, then the update offer
shot update-offer
keys Escape                  # closing the offer otherwise declines it
keys Down                    # the first stop: the menu button
keys Right Right Right Right Right Right Right Right   # along the tabs to the filter button
shot filter-button
keys Return
xdotool type --delay 120 2010
keys Down Return             # the genre list
keys space Down Down space   # Боевик and Комедия
shot genres
keys Down Down Down Down Down Down Down Down Down Down Down Down Down Right Return   # to "Ок"
shot filter
keys Down Down Down Down Down Return    # "Применить"
sleep 2
shot filter-chip
keys Right Down Return       # the chip's close square, from the search button
sleep 2
shot filter-cleared
keys Right Return            # search
sleep 1
xdotool type --delay 150 'Лунный'
shot search
keys Return
sleep 2
shot search-results
keys Down Return             # clear the search chip
sleep 2
keys Down Down Down Down Down Down Down Down Down Down Down Down
sleep 2
shot paged
keys Up Up Up Up Up Up Up Up Up Up Up Up Up Up Up Left Left Left Left Left Left Left Left Left Return
sleep 1
shot drawer
keys Escape
shot end
echo "drive: pictures in $out; the client's log is $out/client.log"
