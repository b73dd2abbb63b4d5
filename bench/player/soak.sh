#!/usr/bin/env bash
# Long playback: the film player through episodes 2 to 5 of a demo series (24
# minutes each, one after another through the next-episode offer), then the
# live player on the demo's first channel, each for 60 minutes (10 with --short), under
# Xvfb against the demo service. Every 10 s it samples the resident memory
# and CPU of the client and of its browser processes. After playing, each run
# pauses for 2 minutes and then rests on the home screen for 2 minutes.
# Goals: memory growth while playing < 150 MB (first to last sample), CPU
# while paused < 2 % of a core, on the idle home screen < 1 %.
#   bench/player/soak.sh [--short | --minutes N] [--rest SECONDS] [--only film|live] [build dir]
# Environment: VYX_DEMO_PORT (default 8443), VYX_BENCH_DISPLAY (default 61).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
minutes=60 rest=120 only="" build=""
while [ $# -gt 0 ]; do
  case "$1" in
    --short) minutes=10 ;;
    --minutes) minutes=$2; shift ;;
    --rest) rest=$2; shift ;;
    --only) only=$2; shift ;;
    *) build=$1 ;;
  esac
  shift
done
build=$(cd "${build:-$here/build/default}" && pwd)
bin="$build/bench/vyx-ui-snapshot"
[ -x "$bin" ] || { echo "soak: build the target vyx-ui-snapshot in $build first" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "soak: Xvfb is missing (package xvfb)" >&2; exit 1; }

"$here/scripts/demo-service.sh" start >/dev/null
VYX_CONFIG=$("$here/scripts/demo-service.sh" config)
export VYX_CONFIG QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --disable-background-networking --disable-component-update"
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
display=${VYX_BENCH_DISPLAY:-61}
Xvfb ":$display" -screen 0 1280x800x24 >/dev/null 2>&1 &
xvfb=$!
work=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
sleep 1
tick=$(getconf CLK_TCK)

# descendants PID: PID and every process below it.
descendants() {
  local all=("$1") frontier=("$1") next p
  while [ ${#frontier[@]} -gt 0 ]; do
    next=()
    for p in "${frontier[@]}"; do
      for c in $(cat /proc/"$p"/task/*/children 2>/dev/null); do next+=("$c"); all+=("$c"); done
    done
    frontier=("${next[@]}")
  done
  printf '%s\n' "${all[@]}"
}
rss_kb() { awk '/^VmRSS:/ { print $2 }' /proc/"$1"/status 2>/dev/null || echo 0; }
cpu_ticks() { awk '{ print $14 + $15 }' /proc/"$1"/stat 2>/dev/null || echo 0; }

soak_one() {
  local what=$1 out="$work/$1.log" samples="$work/$1.samples"
  : >"$samples"
  DISPLAY=":$display" "$bin" --soak "$what" --play-seconds $((minutes * 60)) --rest-seconds "$rest" --size 1280x800 >"$out" 2>&1 &
  local pid=$! t0 prev_t last_phase=""
  declare -A prev_ticks=()
  t0=$(date +%s)
  prev_t=$t0
  echo "soak $what: $minutes min playing, then ${rest} s paused and ${rest} s on the home screen"
  while kill -0 "$pid" 2>/dev/null; do
    sleep 10
    kill -0 "$pid" 2>/dev/null || break
    local phase c_rss=0 b_rss=0 c_ticks=0 b_ticks=0 now p t
    phase=$(grep -o 'soak phase=[a-z]*' "$out" | tail -n1 | cut -d= -f2)
    phase=${phase:-start}
    declare -A ticks=()
    for p in $(descendants "$pid"); do
      t=$(cpu_ticks "$p")
      ticks[$p]=$t
      # CPU of a process counts from the sample that first saw it.
      local d=0
      [ -n "${prev_ticks[$p]:-}" ] && d=$((t - prev_ticks[$p]))
      if [ "$p" = "$pid" ]; then
        c_rss=$(rss_kb "$p"); c_ticks=$((c_ticks + d))
      else
        b_rss=$((b_rss + $(rss_kb "$p"))); b_ticks=$((b_ticks + d))
      fi
    done
    prev_ticks=()
    for p in "${!ticks[@]}"; do prev_ticks[$p]=${ticks[$p]}; done
    unset ticks
    now=$(date +%s)
    local dt=$((now - prev_t)) c_pct b_pct
    [ "$dt" -gt 0 ] || dt=1
    c_pct=$(awk -v a="$c_ticks" -v t="$tick" -v d="$dt" 'BEGIN { printf "%.1f", a / t / d * 100 }')
    b_pct=$(awk -v a="$b_ticks" -v t="$tick" -v d="$dt" 'BEGIN { printf "%.1f", a / t / d * 100 }')
    # The first sample of a phase straddles the change: it is shown, not counted.
    local counted=1
    { [ "$prev_t" -eq "$t0" ] || [ "$phase" != "$last_phase" ]; } && counted=0
    prev_t=$now last_phase=$phase
    printf '%s %d %d %d %s %s %d\n' "$phase" $((now - t0)) "$c_rss" "$b_rss" "$c_pct" "$b_pct" "$counted" >>"$samples"
    printf '  t=%4ds phase=%-6s client_rss=%4d MB browser_rss=%4d MB client_cpu=%s%% browser_cpu=%s%% load=%s\n' \
      $((now - t0)) "$phase" $((c_rss / 1024)) $((b_rss / 1024)) "$c_pct" "$b_pct" "$(cut -d' ' -f1 /proc/loadavg)"
  done
  wait "$pid" || { echo "soak $what: the client failed:" >&2; tail -20 "$out" >&2; return 1; }
  grep -q 'soak phase=end' "$out" || { echo "soak $what: did not finish its phases" >&2; tail -20 "$out" >&2; return 1; }
  grep -q 'soak phase=home' "$out" || echo "soak $what: did not get back to the home screen" >&2
  awk -v what="$what" '
    $1 == "play" { n++; total = $3 + $4; if (n == 1) first = total; last = total }
    $1 == "paused" && $7 { pc += $5 + $6; pn++ }
    $1 == "home" && $7 { hc += $5 + $6; hn++ }
    END {
      growth = (last - first) / 1024
      paused = pn ? pc / pn : -1
      home = hn ? hc / hn : -1
      printf "soak %s: memory growth while playing %.0f MB (goal < 150: %s)\n", what, growth, growth < 150 ? "met" : "missed"
      printf "soak %s: CPU paused %.1f %% of a core (goal < 2: %s)\n", what, paused, (paused >= 0 && paused < 2) ? "met" : "missed"
      printf "soak %s: CPU on the idle home screen %.1f %% (goal < 1: %s)\n", what, home, (home >= 0 && home < 1) ? "met" : "missed"
    }' "$samples"
}

for what in film live; do
  [ -n "$only" ] && [ "$only" != "$what" ] && continue
  soak_one "$what"
done
