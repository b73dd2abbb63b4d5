#!/usr/bin/env bash
# Start-up to the first catalogue page drawn (median of 5 cold starts), the
# resident memory after 10 pages and the worst frame while scrolling 2,000
# tiles; client and demo service on loopback, under Xvfb.
#   bench/ui/run.sh [build dir]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$here/build/default}
bin="$build/bench/vyx-ui-snapshot"
[ -x "$bin" ] || { echo "bench: build the target vyx-ui-snapshot in $build first" >&2; exit 1; }
"$here/scripts/demo-service.sh" start >/dev/null
results=()
for run in 1 2 3 4 5; do
  line=$(xvfb-run -a -s "-screen 0 1280x800x24" "$bin" --bench --size 1280x800 | grep first_page_ms)
  echo "run $run: $line"
  results+=("$line")
done
printf '%s\n' "${results[@]}" | sed 's/.*first_page_ms=\([0-9]*\).*/\1/' | sort -n | sed -n 3p | xargs echo "median first_page_ms:"
