#!/usr/bin/env bash
# The shell against the demo service on loopback, under Xvfb at 1280x800, set
# against the toolkit's floor (vyx-ui-floor: plain Qt Quick) in the same run:
#  - start-up to the first catalogue page drawn with tiles, median of 5 cold
#    starts (a new process with a new, empty data directory each time); the
#    floor: to the first frame of 24 plain rectangles and a text;
#  - resident memory after ten pages of the home grid; the floor's with its grid;
#  - frame times while the home grid, filled to 2,000 tiles, scrolls from top
#    to bottom at 3,000 px/s; the floor scrolls 2,000 plain rectangles alike.
# Ends with the ratios to the floor and the goals (start-up <= 3x, worst frame
# <= 2x, p99 <= 1.5x).
#   bench/ui/run.sh [build dir]
# Environment: VYX_BENCH_DISPLAY (an X display number for Xvfb; default: any
# free one), VYX_DEMO_PORT (the demo service's port; default 8443).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${1:-$here/build/default}" && pwd)
bin="$build/bench/vyx-ui-snapshot"
floor="$build/bench/vyx-ui-floor"
for b in "$bin" "$floor"; do
  [ -x "$b" ] || { echo "bench: build the targets vyx-ui-snapshot and vyx-ui-floor in $build first" >&2; exit 1; }
done

# One X server for every run, so that its start is not counted.
if [ -z "${VYX_BENCH_UNDER_XVFB:-}" ]; then
  command -v xvfb-run >/dev/null || { echo "bench: xvfb-run is missing (package xvfb)" >&2; exit 1; }
  "$here/scripts/demo-service.sh" start >/dev/null
  if [ -n "${VYX_DEMO_PORT:-}" ]; then
    VYX_CONFIG=$("$here/scripts/demo-service.sh" config)
    export VYX_CONFIG
  fi
  display_args=(-a)
  [ -n "${VYX_BENCH_DISPLAY:-}" ] && display_args=(-n "$VYX_BENCH_DISPLAY")
  VYX_BENCH_UNDER_XVFB=1 exec xvfb-run "${display_args[@]}" -s "-screen 0 1280x800x24" "$0" "$build"
fi

cd "$here"
quiet() { grep -v '^MainApi\.\|^HomeViewModel: ' || true; }
median() { sort -n | sed -n 3p; }
# field NAME LINE: the number after "NAME=" in LINE.
field() { grep -o "\b$1=[0-9.]*" <<<"$2" | head -n1 | cut -d= -f2; }

floor_starts=()
for run in 1 2 3 4 5; do
  line=$("$floor" --startup-only --size 1280x800 --t0 "$(date +%s%N)" 2>/dev/null | grep '^first_frame_ms=')
  echo "floor start $run: $line"
  floor_starts+=("$(field first_frame_ms "$line")")
done
floor_start=$(printf '%s\n' "${floor_starts[@]}" | median)
echo "floor: start-up to the first frame, median of 5: ${floor_start} ms"
floor_out=$("$floor" --size 1280x800 2>/dev/null)
sed 's/^/  floor /' <<<"$floor_out"

starts=()
for run in 1 2 3 4 5; do
  line=$("$bin" --bench --startup-only --size 1280x800 --t0 "$(date +%s%N)" 2>&1 | quiet | grep '^first_page_ms=')
  echo "start $run: $line"
  starts+=("$(field first_page_ms "$line")")
done
client_start=$(printf '%s\n' "${starts[@]}" | median)
echo "start-up to the first page drawn with tiles, median of 5 cold starts: ${client_start} ms"
echo "memory and scrolling:"
client_out=$("$bin" --bench --size 1280x800 --t0 "$(date +%s%N)" 2>&1 | quiet)
sed 's/^/  /' <<<"$client_out"

floor_scroll=$(grep '^scroll:' <<<"$floor_out")
client_scroll=$(grep '^scroll:' <<<"$client_out")
floor_rss=$(field rss_kb "$(grep '^rss_kb=' <<<"$floor_out")")
client_rss=$(field rss_after_10_pages_kb "$(grep 'rss_after_10_pages_kb=' <<<"$client_out")")
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "n/a" }'; }
verdict() { awk -v r="$1" -v g="$2" 'BEGIN { print (r != "n/a" && r + 0 <= g + 0) ? "met" : "missed" }'; }
s_ratio=$(ratio "$client_start" "$floor_start")
w_ratio=$(ratio "$(field worst "$client_scroll")" "$(field worst "$floor_scroll")")
p_ratio=$(ratio "$(field p99 "$client_scroll")" "$(field p99 "$floor_scroll")")
m_ratio=$(ratio "$client_rss" "$floor_rss")
echo "ratios to the floor:"
echo "  start-up to first page / floor start-up: $s_ratio (goal <= 3: $(verdict "$s_ratio" 3))"
echo "  worst scroll frame / floor's worst:      $w_ratio (goal <= 2: $(verdict "$w_ratio" 2))"
echo "  p99 scroll frame / floor's p99:          $p_ratio (goal <= 1.5: $(verdict "$p_ratio" 1.5))"
echo "  resident memory after 10 pages / floor:  $m_ratio"
