#!/usr/bin/env bash
# Channel switching by key in the live player: the real shell and screens
# (vyx-ui-snapshot --bench --walk zap) under Xvfb against the demo service,
# signed in as the demo's premium user. Opens the first channel of the list
# (the cold open), then presses PageUp until 20 switches have gone through.
# Prints p50/p95 of key to overlay drawn and key to the new channel's first
# decoded frame (reported by its page), the cold open, and the machine's load.
#   bench/live/zap.sh [build dir]
# Environment: VYX_DEMO_PORT (demo service port), VYX_BENCH_DISPLAY (X display
# number; default: any free one).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${1:-$here/build/default}" && pwd)
bin="$build/bench/vyx-ui-snapshot"
[ -x "$bin" ] || { echo "zap: build the target vyx-ui-snapshot in $build first" >&2; exit 1; }

"$here/scripts/demo-service.sh" start >/dev/null
if [ -n "${VYX_DEMO_PORT:-}" ]; then
  VYX_CONFIG=$("$here/scripts/demo-service.sh" config)
  export VYX_CONFIG
fi
display_args=(-a)
[ -n "${VYX_BENCH_DISPLAY:-}" ] && display_args=(-n "$VYX_BENCH_DISPLAY")

load() { echo "load: $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min) on $(nproc) cores"; }
load
cd "$here"
QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu" \
  timeout 600 xvfb-run "${display_args[@]}" -s "-screen 0 1280x800x24" \
  "$bin" --bench --walk zap --size 1280x800 2>/dev/null | grep -E '^(zap|key_to|cold_open|walk: .*FAIL)' || status=$?
load
exit "${status:-0}"
