#!/usr/bin/env bash
# The shell against the demo service on loopback, under Xvfb at 1280x800, set
# against the toolkit's floor (vyx-ui-floor: plain Qt Quick). Floor and client
# runs alternate (floor, client, floor, client …) so that both see the same
# machine; each pair gives a ratio, and the verdict uses the median ratio:
#  - start-up to the first catalogue page drawn with tiles (a new process with
#    a new, empty data directory each time); the floor: to the first frame of
#    24 plain rectangles and a text;
#  - resident memory after ten pages of the home grid; the floor's with its grid;
#  - frame times while the home grid, filled to 2,000 tiles, scrolls from top
#    to bottom at 3,000 px/s; the floor scrolls 2,000 plain rectangles alike.
# The machine's load average is printed beside every pair.
#   bench/ui/run.sh [build dir]
# Environment: VYX_BENCH_STARTS (start-up pairs, default 5), VYX_BENCH_SCROLLS
# (scroll and memory pairs, default 3), VYX_BENCH_DISPLAY (an X display number
# for Xvfb; default: any free one), VYX_DEMO_PORT (the demo service's port;
# default 8443).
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
starts=${VYX_BENCH_STARTS:-5}
scrolls=${VYX_BENCH_SCROLLS:-3}
quiet() { grep -v '^MainApi\.\|^HomeViewModel: ' || true; }
# field NAME LINE: the number after "NAME=" in LINE.
field() { grep -o "\b$1=[0-9.]*" <<<"$2" | head -n1 | cut -d= -f2; }
load() { cut -d' ' -f1 /proc/loadavg; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a != "" && b + 0 > 0) printf "%.2f", a / b; else printf "n/a" }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "n/a"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
verdict() { awk -v r="$1" -v g="$2" 'BEGIN { print (r != "n/a" && r + 0 <= g + 0) ? "met" : "missed" }'; }

echo "start-up, $starts pairs (floor first frame, client first page with tiles):"
start_ratios=()
for run in $(seq 1 "$starts"); do
  # Both start with empty caches: the client's runs get a new home (and with
  # it no shader or font cache); the floor gets the same, or it would be
  # measured warm against a cold client.
  cache=$(mktemp -d)
  f_line=$(XDG_CACHE_HOME=$cache "$floor" --startup-only --size 1280x800 --t0 "$(date +%s%N)" 2>/dev/null | grep '^first_frame_ms=' || true)
  rm -rf "$cache"
  f_load=$(load)
  c_line=$("$bin" --bench --startup-only --size 1280x800 --t0 "$(date +%s%N)" 2>&1 | quiet | grep '^first_page_ms=' || true)
  c_load=$(load)
  f=$(field first_frame_ms "$f_line")
  c=$(field first_page_ms "$c_line")
  r=$(ratio "$c" "$f")
  [ "$r" != n/a ] && start_ratios+=("$r")
  printf '  pair %d: floor %s ms (load %s), client %s ms (load %s), ratio %s\n' "$run" "${f:-?}" "$f_load" "${c:-?}" "$c_load" "$r"
done

echo "memory and scrolling, $scrolls pairs:"
worst_ratios=() p99_ratios=() p50_ratios=() mem_ratios=()
for run in $(seq 1 "$scrolls"); do
  f_out=$("$floor" --size 1280x800 2>/dev/null || true)
  f_load=$(load)
  c_out=$("$bin" --bench --size 1280x800 --t0 "$(date +%s%N)" 2>&1 | quiet || true)
  c_load=$(load)
  f_scroll=$(grep '^scroll:' <<<"$f_out" || true)
  c_scroll=$(grep '^scroll:' <<<"$c_out" || true)
  w=$(ratio "$(field worst "$c_scroll")" "$(field worst "$f_scroll")")
  p=$(ratio "$(field p99 "$c_scroll")" "$(field p99 "$f_scroll")")
  m50=$(ratio "$(field median "$c_scroll")" "$(field median "$f_scroll")")
  m=$(ratio "$(field rss_after_10_pages_kb "$c_out")" "$(field rss_kb "$f_out")")
  [ "$w" != n/a ] && worst_ratios+=("$w")
  [ "$p" != n/a ] && p99_ratios+=("$p")
  [ "$m50" != n/a ] && p50_ratios+=("$m50")
  [ "$m" != n/a ] && mem_ratios+=("$m")
  echo "  pair $run (load $f_load / $c_load):"
  sed 's/^/    floor  /' <<<"$(grep -E '^(scroll|rss_kb)' <<<"$f_out" || true)"
  sed 's/^/    client /' <<<"$(grep -E '^(scroll|tiles_loaded|tile_cpu|still)' <<<"$c_out" || true)"
  echo "    ratios: p50 $m50, p99 $p, worst $w, memory $m"
done

s=$(printf '%s\n' "${start_ratios[@]}" | median)
w=$(printf '%s\n' "${worst_ratios[@]}" | median)
p=$(printf '%s\n' "${p99_ratios[@]}" | median)
m50=$(printf '%s\n' "${p50_ratios[@]}" | median)
m=$(printf '%s\n' "${mem_ratios[@]}" | median)
echo "median ratios to the floor (load now $(load)):"
echo "  start-up to first page / floor start-up: $s (goal <= 3: $(verdict "$s" 3))"
echo "  median scroll frame / floor's:           $m50"
echo "  p99 scroll frame / floor's p99:          $p (goal <= 1.5: $(verdict "$p" 1.5))"
echo "  worst scroll frame / floor's worst:      $w (goal <= 2: $(verdict "$w" 2))"
echo "  resident memory after 10 pages / floor:  $m (goal <= 2: $(verdict "$m" 2))"
