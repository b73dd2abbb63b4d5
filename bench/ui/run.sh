#!/usr/bin/env bash
# The shell against the demo service on loopback, under Xvfb at 1280x800:
#  - start-up to the first catalogue page drawn with tiles, median of 5 cold
#    starts (a new process with a new, empty data directory each time);
#  - resident memory after ten pages of the home grid;
#  - frame times while the home grid, filled to 2,000 tiles, scrolls from top
#    to bottom at 3,000 px/s, next to the cost of a frame that changes nothing.
#   bench/ui/run.sh [build dir]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${1:-$here/build/default}" && pwd)
bin="$build/bench/vyx-ui-snapshot"
[ -x "$bin" ] || { echo "bench: build the target vyx-ui-snapshot in $build first" >&2; exit 1; }

# One X server for every run, so that its start is not counted.
if [ -z "${VYX_BENCH_UNDER_XVFB:-}" ]; then
  command -v xvfb-run >/dev/null || { echo "bench: xvfb-run is missing (package xvfb)" >&2; exit 1; }
  "$here/scripts/demo-service.sh" start >/dev/null
  VYX_BENCH_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$build"
fi

cd "$here"
quiet() { grep -v '^MainApi\.\|^HomeViewModel: ' || true; }
starts=()
for run in 1 2 3 4 5; do
  line=$("$bin" --bench --startup-only --size 1280x800 --t0 "$(date +%s%N)" 2>&1 | quiet | grep '^first_page_ms=')
  echo "start $run: $line"
  starts+=("$(sed 's/^first_page_ms=\([0-9]*\).*/\1/' <<<"$line")")
done
median=$(printf '%s\n' "${starts[@]}" | sort -n | sed -n 3p)
echo "start-up to the first page drawn with tiles, median of 5 cold starts: ${median} ms"
echo "memory and scrolling:"
"$bin" --bench --size 1280x800 --t0 "$(date +%s%N)" 2>&1 | quiet | sed 's/^/  /'
