#!/usr/bin/env bash
# Downloads one generated file from a throw-away nginx on 127.0.0.1 with
# `vyx-cli download` and with `curl -o`, in back-to-back pairs whose order
# alternates, and reports for each size:
#   - the median over the pairs of the throughput ratio vyx-cli/curl
#     (wall time of curl divided by that of vyx-cli);
#   - CPU time (user+sys) per GiB of both and the median per-pair ratio
#     curl/vyx-cli, which depends far less on other load of the machine;
#   - the peak resident memory of vyx-cli.
# Other processes on the machine make single wall times noisy; a pair runs
# back to back so both of its halves see about the same load.
# Then the parallel case: PARALLEL files of PARALLEL_MIB at once, with one
# vyx-cli (--max-parallel PARALLEL) against as many curl processes at once;
# the ratio of their total throughputs and vyx-cli's peak resident memory.
#   compare_with_curl.sh VYX_CLI [SIZES_MIB=1024,256] [RUNS=5] [PARALLEL=4] [PARALLEL_MIB=256]
set -euo pipefail

cli=${1:?usage: compare_with_curl.sh VYX_CLI [SIZES_MIB] [RUNS]}
sizes=${2:-1024,256}
runs=${3:-5}
parallel=${4:-4}
parallel_mib=${5:-256}
for tool in "$(command -v nginx || echo /usr/sbin/nginx)" curl /usr/bin/time python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "missing $tool (scripts/setup.sh installs it)" >&2
    exit 1
  fi
done
. "$(dirname "${BASH_SOURCE[0]}")/loopback_nginx.sh"
IFS=, read -r -a size_list <<<"$sizes"
for size_mib in "${size_list[@]}"; do
  # Sparse: the server reads zeros from the page cache, the clients do the work.
  truncate -s "${size_mib}M" "$work/www/f$size_mib.bin"
done
for n in $(seq "$parallel"); do
  truncate -s "${parallel_mib}M" "$work/www/p$n.bin"
done
start_loopback_nginx

# Runs a command under /usr/bin/time; prints "wall_s cpu_s max_rss_kib".
measure() {
  local log="$work/time.log"
  /usr/bin/time -f '%e %U %S %M' -o "$log" "$@" >/dev/null 2>"$work/cmd.log" || {
    cat "$work/cmd.log" "$log" >&2
    return 1
  }
  awk '{printf "%s %.3f %s\n", $1, $2 + $3, $4}' "$log"
}

# Each run prints its measurement last: the caller reads it through a process
# substitution and goes on at once, so the checks must be over by then.
run_curl() {
  local out="$work/out/curl.bin" line
  line=$(measure curl -sf --noproxy '*' -o "$out" "$1")
  test "$(stat -c %s "$out")" -eq "$2"
  rm -f "$out"
  echo "$line"
}

run_vyx() {
  local out="$work/out/vyx.bin" line
  line=$(measure "$cli" download "$1" --to "$out" --registry "$work/downloads.json")
  test "$(stat -c %s "$out")" -eq "$2"
  rm -f "$out" "$work/downloads.json"
  echo "$line"
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
# One unmeasured run of each, so that the first pair does not pay for
# loading programs and libraries from disk.
run_curl "http://127.0.0.1:$port/f${size_list[0]}.bin" $((size_list[0] * 1024 * 1024)) >/dev/null
run_vyx "http://127.0.0.1:$port/f${size_list[0]}.bin" $((size_list[0] * 1024 * 1024)) >/dev/null
for size_mib in "${size_list[@]}"; do
  url="http://127.0.0.1:$port/f$size_mib.bin"
  bytes=$((size_mib * 1024 * 1024))
  rows="$work/rows.$size_mib"
  : > "$rows"
  for i in $(seq "$runs"); do
    if [ $((i % 2)) -eq 1 ]; then
      read -r t_curl c_curl rss_curl < <(run_curl "$url" "$bytes")
      read -r t_vyx c_vyx rss_vyx < <(run_vyx "$url" "$bytes")
    else
      read -r t_vyx c_vyx rss_vyx < <(run_vyx "$url" "$bytes")
      read -r t_curl c_curl rss_curl < <(run_curl "$url" "$bytes")
    fi
    echo "$t_curl $c_curl $rss_curl $t_vyx $c_vyx $rss_vyx" >> "$rows"
    python3 - "$i" "$size_mib" $t_curl $c_curl $rss_curl $t_vyx $c_vyx $rss_vyx <<'PY'
import sys
i, mib = int(sys.argv[1]), float(sys.argv[2])
tc, cc, rc, tv, cv, rv = (float(x) for x in sys.argv[3:])
print(f"{int(mib)} MiB pair {i}: curl {tc:.2f}s ({mib / tc:.0f} MiB/s, cpu {cc:.2f}s, rss {rc / 1024:.0f} MiB), "
      f"vyx-cli {tv:.2f}s ({mib / tv:.0f} MiB/s, cpu {cv:.2f}s, rss {rv / 1024:.0f} MiB), "
      f"ratio {tc / tv:.3f}, cpu ratio {cc / cv:.3f}")
PY
  done
  python3 - "$size_mib" "$rows" <<'PY'
import statistics, sys
mib = float(sys.argv[1])
rows = [[float(x) for x in line.split()] for line in open(sys.argv[2])]
gib = mib / 1024
wall = [r[0] / r[3] for r in rows]
cpu = [r[1] / r[4] for r in rows]
med = statistics.median
print(f"== {int(mib)} MiB, {len(rows)} pairs")
print(f"median throughput ratio vyx-cli/curl: {med(wall):.3f} (pairs {min(wall):.3f} .. {max(wall):.3f})")
print(f"CPU time per GiB: curl {med(r[1] for r in rows) / gib:.2f}s, vyx-cli {med(r[4] for r in rows) / gib:.2f}s; "
      f"median ratio curl/vyx-cli {med(cpu):.3f} (pairs {min(cpu):.3f} .. {max(cpu):.3f})")
print(f"peak RSS: vyx-cli {max(r[5] for r in rows) / 1024:.1f} MiB, curl {max(r[2] for r in rows) / 1024:.1f} MiB")
if max(wall) > 1.5 * min(wall):
    print("wall-time ratios spread widely: other load on the machine; trust the median and the CPU ratio")
PY
done
# The parallel case: every file at once, in alternating pairs as above.
curl_all() {
  local pids=() n
  for n in $(seq "$parallel"); do
    curl -sf --noproxy '*' -o "$work/out/c$n.bin" "http://127.0.0.1:$port/p$n.bin" &
    pids+=($!)
  done
  for n in "${pids[@]}"; do wait "$n"; done
}
export -f curl_all
export work port parallel
run_curl_all() {
  local line n
  line=$(measure bash -c curl_all)
  for n in $(seq "$parallel"); do
    test "$(stat -c %s "$work/out/c$n.bin")" -eq $((parallel_mib * 1024 * 1024))
    rm -f "$work/out/c$n.bin"
  done
  echo "$line"
}
run_vyx_all() {
  local args=() n line
  for n in $(seq "$parallel"); do
    args+=("http://127.0.0.1:$port/p$n.bin" --to "$work/out/v$n.bin")
  done
  line=$(measure "$cli" download "${args[@]}" --max-parallel "$parallel" --registry "$work/downloads.json")
  for n in $(seq "$parallel"); do
    test "$(stat -c %s "$work/out/v$n.bin")" -eq $((parallel_mib * 1024 * 1024))
    rm -f "$work/out/v$n.bin"
  done
  rm -f "$work/downloads.json"
  echo "$line"
}
rows="$work/rows.parallel"
: > "$rows"
for i in $(seq "$runs"); do
  if [ $((i % 2)) -eq 1 ]; then
    read -r t_curl c_curl rss_curl < <(run_curl_all)
    read -r t_vyx c_vyx rss_vyx < <(run_vyx_all)
  else
    read -r t_vyx c_vyx rss_vyx < <(run_vyx_all)
    read -r t_curl c_curl rss_curl < <(run_curl_all)
  fi
  echo "$t_curl $c_curl $rss_curl $t_vyx $c_vyx $rss_vyx" >> "$rows"
done
python3 - "$parallel" "$parallel_mib" "$rows" <<'PY'
import statistics, sys
count, mib = int(sys.argv[1]), float(sys.argv[2])
rows = [[float(x) for x in line.split()] for line in open(sys.argv[3])]
total = count * mib
wall = [r[0] / r[3] for r in rows]
med = statistics.median
print(f"== {count} x {int(mib)} MiB at once, {len(rows)} pairs")
print(f"total throughput: curl {total / med(r[0] for r in rows):.0f} MiB/s, vyx-cli {total / med(r[3] for r in rows):.0f} MiB/s")
print(f"median throughput ratio vyx-cli/curl: {med(wall):.3f} (pairs {min(wall):.3f} .. {max(wall):.3f}; goal >= 0.9)")
gib = total / 1024
print(f"CPU time per GiB: curl {med(r[1] for r in rows) / gib:.2f}s (over {count} processes), "
      f"vyx-cli {med(r[4] for r in rows) / gib:.2f}s (one event loop)")
print(f"peak RSS: vyx-cli {max(r[5] for r in rows) / 1024:.1f} MiB (pairs {min(r[5] for r in rows) / 1024:.1f} .. "
      f"{max(r[5] for r in rows) / 1024:.1f}), one curl {max(r[2] for r in rows) / 1024:.1f} MiB")
PY
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
