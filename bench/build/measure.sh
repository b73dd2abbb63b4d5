#!/usr/bin/env bash
# Where a build's time goes, from its .ninja_log: step seconds by kind, the 15
# slowest steps and the wall time of the last build in that folder.
#
#   bench/build/measure.sh [build dir]          the last build there (default build/default)
#   bench/build/measure.sh --cold [preset] [jobs]
#       a fresh clone of HEAD in a temporary folder, built without the compiler
#       cache (CCACHE_DISABLE=1), timed by /usr/bin/time (user+sys CPU seconds)
#
# Step seconds are each step's elapsed time: equal to its CPU time while the
# machine is not oversubscribed, larger when it is (the load average is printed
# beside each figure for that reason).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

split() {
  local log=$1/.ninja_log
  [ -f "$log" ] || { echo "measure: no $log" >&2; exit 1; }
  # A build appends its steps; the last build starts where the end times fall back.
  awk -F'\t' '
    NR == 1 { next }
    { if (NR > 2 && $2 + 0 < last) { n = 0 } last = $2 + 0
      n++; s[n] = $1; e[n] = $2; o[n] = $4; h[n] = $5 }
    END { for (i = 1; i <= n; i++) print s[i] "\t" e[i] "\t" o[i] "\t" h[i] }
  ' "$log" |
  # A step with several outputs is logged once per output: keep the first.
  awk -F'\t' '!seen[$1 FS $2 FS $4]++' |
  awk -F'\t' '
    function kind(p) {
      if (p ~ /\.gch$/) return "precompiled headers"
      if (p ~ /\.o$/) {
        if (p ~ /_autogen\//) return "moc output compiles"
        if (p ~ /\.rcc\/|qrc_|_qmltyperegistrations|_qmlcache|_resources_|_init\.dir/) return "QML cache and resource compiles"
        if (p ~ /^tests\//) return "test sources"
        return "C++ sources"
      }
      if (p ~ /\.a$/) return "static archives"
      if (p ~ /_autogen\//) return "moc runs"
      if (p ~ /\.rcc\/|\.qrc$|\.qmltypes$|qmltyperegistrations\.cpp$|qmldir$|\.qml$|_json\.gen$|metatypes/) return "QML tools (qmlcachegen, rcc, registrar)"
      if (p ~ /CMakeFiles\// || p ~ /\.(txt|cmake|json|h|cpp)$/) return "other"
      return "links"
    }
    { t = ($2 - $1) / 1000.0; k = kind($3); sec[k] += t; cnt[k]++; total += t
      if (min == "" || $1 + 0 < min) min = $1 + 0
      if ($2 + 0 > max) max = $2 + 0
      printf "S\t%.1f\t%s\n", t, $3 }
    END {
      for (k in sec) printf "K\t%.1f\t%d\t%.1f\t%s\n", sec[k], cnt[k], 100 * sec[k] / total, k
      printf "T\t%.1f\t%d\t%.1f\n", total, NR, (max - min) / 1000.0
    }
  ' > "$tmp/steps"
  printf '%-42s %6s %9s %6s\n' kind steps seconds share
  grep '^K' "$tmp/steps" | sort -t$'\t' -k2,2 -rn |
    awk -F'\t' '{ printf "%-42s %6d %9.1f %5.1f%%\n", $5, $3, $2, $4 }'
  awk -F'\t' '$1 == "T" { printf "%-42s %6d %9.1f\nwall time of the build: %.1f s\n", "all steps", $3, $2, $4 }' "$tmp/steps"
  echo
  echo "15 slowest steps (seconds):"
  grep '^S' "$tmp/steps" | sort -t$'\t' -k2,2 -rn | head -15 | awk -F'\t' '{ printf "%7.1f  %s\n", $2, $3 }'
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

if [ "${1:-}" = "--cold" ]; then
  preset=${2:-default}
  jobs=${3:-$(nproc)}
  clone=$(mktemp -d /tmp/vyx-cold.XXXXXX)
  git clone -q "$here" "$clone"
  echo "cold build of $(git -C "$clone" log -1 --format=%h) in $clone, preset $preset, -j$jobs"
  echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
  export CCACHE_DISABLE=1
  start=$(date +%s)
  (cd "$clone" && bash scripts/setup.sh)
  configured=$(date +%s)
  (cd "$clone" && cmake --preset "$preset" >/dev/null)
  built=$(date +%s)
  bdir=$(cd "$clone" && cmake --preset "$preset" -N 2>/dev/null | sed -n 's/^ *binaryDir *= *//p')
  bdir=${bdir:-$clone/build/$preset}
  /usr/bin/time -f "%U %S %e" -o "$tmp/time" ninja -C "$bdir" -j"$jobs" >/dev/null
  read -r user sys elapsed < "$tmp/time"
  echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "set-up $((configured - start)) s, configure $((built - configured)) s, build ${elapsed} s wall, ${user} s user + ${sys} s sys CPU"
  split "$bdir"
  echo "(the clone stays in $clone)"
else
  split "${1:-$here/build/default}"
fi
