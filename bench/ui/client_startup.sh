#!/usr/bin/env bash
# Start-up of the real client (Main.qml, as users start it) against the demo
# service under Xvfb: N cold starts, each with a new, empty data directory.
# Reads the client's own log lines ("Startup: ... after N ms", counted from
# process start) and prints each run and the medians; with vyx-ui-floor built,
# also the toolkit's floor (first frame of a plain Qt Quick window) and the ratio.
#   bench/ui/client_startup.sh [build dir] [runs]
# Environment: VYX_BENCH_DISPLAY (X display number; default: any free one).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${1:-$here/build/default}" && pwd)
runs=${2:-5}
client="$build/src/app/vyx"
[ -x "$client" ] || { echo "bench: build the target vyx in $build first" >&2; exit 1; }

if [ -z "${VYX_BENCH_UNDER_XVFB:-}" ]; then
  "$here/scripts/demo-service.sh" start >/dev/null
  display_args=(-a)
  [ -n "${VYX_BENCH_DISPLAY:-}" ] && display_args=(-n "$VYX_BENCH_DISPLAY")
  VYX_BENCH_UNDER_XVFB=1 exec xvfb-run "${display_args[@]}" -s "-screen 0 1280x800x24" "$0" "$build" "$runs"
fi

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)]; else print "n/a" }'; }
field() { grep -o "$1 after [0-9]*" "$2" | head -n1 | awk '{ print $NF }'; }
data=() built=() frame=()
for run in $(seq 1 "$runs"); do
  home=$(mktemp -d)
  LOCALAPPDATA="$home/local" XDG_DATA_HOME="$home/share" HOME="$home" VYX_SECRET_STORE=memory \
    QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu" QTWEBENGINE_DISABLE_SANDBOX=1 \
    "$client" --demo >/dev/null 2>&1 &
  pid=$!
  log="$home/local/VYX/vyx.log"
  for _ in $(seq 1 300); do
    [ -f "$log" ] && grep -q 'first frame after' "$log" && break
    sleep 0.1
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  r=$(field "data directory ready" "$log"); d=$(field "settings and database open" "$log"); b=$(field "window built" "$log"); f=$(field "first frame" "$log")
  echo "start $run: data directory ${r:-?} ms, settings and database open ${d:-?} ms, window built ${b:-?} ms, first frame ${f:-?} ms"
  data+=("${d:-}") built+=("${b:-}") frame+=("${f:-}")
  rm -rf "$home"
done
echo "medians of $runs: settings and database open $(printf '%s\n' "${data[@]}" | grep . | median) ms," \
  "window built $(printf '%s\n' "${built[@]}" | grep . | median) ms," \
  "first frame $(printf '%s\n' "${frame[@]}" | grep . | median) ms"

floor="$build/bench/vyx-ui-floor"
if [ -x "$floor" ]; then
  floors=()
  for run in $(seq 1 "$runs"); do
    line=$("$floor" --startup-only --size 1280x800 --t0 "$(date +%s%N)" 2>/dev/null | grep '^first_frame_ms=' || true)
    floors+=("${line#first_frame_ms=}")
  done
  floor_median=$(printf '%s\n' "${floors[@]}" | grep . | median)
  client_median=$(printf '%s\n' "${frame[@]}" | grep . | median)
  echo "floor first frame, median of $runs: $floor_median ms"
  awk -v a="$client_median" -v b="$floor_median" 'BEGIN { if (b > 0) printf "client first frame / floor: %.2f (goal <= 3)\n", a / b }'
fi
