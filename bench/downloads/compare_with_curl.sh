#!/usr/bin/env bash
# Downloads one generated file from a throw-away nginx on 127.0.0.1 with
# `vyx-cli download` and with `curl -o`, alternating, and reports the median
# throughput ratio and the peak resident memory of vyx-cli.
#   compare_with_curl.sh VYX_CLI [SIZE_MIB=1024] [RUNS=3]
set -euo pipefail

cli=${1:?usage: compare_with_curl.sh VYX_CLI [SIZE_MIB] [RUNS]}
size_mib=${2:-1024}
runs=${3:-3}
nginx=$(command -v nginx || echo /usr/sbin/nginx)
for tool in "$nginx" curl /usr/bin/time python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "missing $tool (scripts/setup.sh installs it)" >&2
    exit 1
  fi
done

work=$(mktemp -d)
nginx_pid=""
cleanup() {
  if [ -n "$nginx_pid" ]; then kill "$nginx_pid" 2>/dev/null || true; wait "$nginx_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/www" "$work/tmp" "$work/out"
# Sparse: the server reads zeros from the page cache, the clients do the work.
truncate -s "${size_mib}M" "$work/www/big.bin"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
cat > "$work/nginx.conf" <<CONF
daemon off;
master_process off;
worker_processes 1;
pid $work/nginx.pid;
error_log $work/error.log;
events { worker_connections 64; }
http {
  access_log off;
  sendfile on;
  client_body_temp_path $work/tmp;
  proxy_temp_path $work/tmp;
  fastcgi_temp_path $work/tmp;
  uwsgi_temp_path $work/tmp;
  scgi_temp_path $work/tmp;
  server { listen 127.0.0.1:$port; root $work/www; }
}
CONF
"$nginx" -p "$work" -c "$work/nginx.conf" &
nginx_pid=$!
for _ in $(seq 50); do
  curl -sf -o /dev/null -r 0-0 "http://127.0.0.1:$port/big.bin" && break
  sleep 0.1
done
url="http://127.0.0.1:$port/big.bin"
bytes=$((size_mib * 1024 * 1024))

# Runs a command under /usr/bin/time -v; prints "seconds max_rss_kib".
measure() {
  local log="$work/time.log"
  /usr/bin/time -v "$@" 2>"$log" >/dev/null || { cat "$log" >&2; return 1; }
  local wall rss
  wall=$(grep 'Elapsed (wall clock)' "$log" | awk '{print $NF}')
  rss=$(grep 'Maximum resident set size' "$log" | awk '{print $NF}')
  python3 - "$wall" "$rss" <<'PY'
import sys
parts = [float(p) for p in sys.argv[1].split(':')]
secs = 0.0
for p in parts:
    secs = secs * 60 + p
print(f"{secs:.3f} {sys.argv[2]}")
PY
}

ratios=()
rss_all=()
for i in $(seq "$runs"); do
  read -r t_curl rss_curl < <(measure curl -sf -o "$work/out/curl.bin" "$url")
  rm -f "$work/out/curl.bin"
  read -r t_vyx rss_vyx < <(measure "$cli" download "$url" --to "$work/out/vyx.bin" --registry "$work/downloads.json")
  test "$(stat -c %s "$work/out/vyx.bin")" -eq "$bytes"
  rm -f "$work/out/vyx.bin" "$work/downloads.json"
  ratio=$(python3 -c "print(f'{$t_curl/$t_vyx:.3f}')")
  ratios+=("$ratio")
  rss_all+=("$rss_vyx")
  printf 'run %d: curl %.2fs (%.0f MiB/s, rss %d KiB), vyx-cli %.2fs (%.0f MiB/s, rss %d KiB), ratio %s\n' \
    "$i" "$t_curl" "$(python3 -c "print($size_mib/$t_curl)")" "$rss_curl" \
    "$t_vyx" "$(python3 -c "print($size_mib/$t_vyx)")" "$rss_vyx" "$ratio"
done
median=$(printf '%s\n' "${ratios[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
peak=$(printf '%s\n' "${rss_all[@]}" | sort -n | tail -1)
echo "size ${size_mib} MiB, runs ${runs}"
echo "median throughput ratio vyx-cli/curl: ${median}"
echo "peak RSS of vyx-cli: $((peak / 1024)) MiB"
