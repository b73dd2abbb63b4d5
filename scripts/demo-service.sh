#!/usr/bin/env bash
# Starts, stops or reports the local demo catalogue service.
#   scripts/demo-service.sh start|stop|status|config
# "config" writes a client configuration for this port and data folder, with
# the public key the service signs its update builds with, and prints its
# path (for VYX_CONFIG when the port is not the default).
# Environment: VYX_DEMO_BIN (program), VYX_DEMO_DATA (data folder, default
# .demo-data in the repository), VYX_DEMO_PORT (default 8443),
# VYX_DEMO_UPDATE (none|newer|same, default newer).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
data=${VYX_DEMO_DATA:-$here/.demo-data}
port=${VYX_DEMO_PORT:-8443}
update=${VYX_DEMO_UPDATE:-newer}
pidfile="$data/demo-service.pid"
logfile="$data/demo-service.log"

find_bin() {
  if [ -n "${VYX_DEMO_BIN:-}" ]; then echo "$VYX_DEMO_BIN"; return; fi
  for candidate in "$here"/build/default/tools/demo-service/vyx-demo-service \
                   "$here"/build/*/tools/demo-service/vyx-demo-service; do
    if [ -x "$candidate" ]; then echo "$candidate"; return; fi
  done
  echo ""
}

running_pid() {
  [ -f "$pidfile" ] || return 1
  local pid
  pid=$(cat "$pidfile" 2>/dev/null || true)
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || return 1
  # Only our own program counts; a reused process number does not.
  grep -q vyx-demo-service "/proc/$pid/cmdline" 2>/dev/null || return 1
  echo "$pid"
}

keys() {
  echo "demo-service: premium user key: vyxprem7demo2user4key9a1"
  echo "demo-service: non-premium user key: vyxfree3demo8user5key6b2"
}

case "${1:-status}" in
  start)
    if pid=$(running_pid); then
      echo "demo-service: already running (pid $pid, port $port, data $data)"
      keys
      exit 0
    fi
    bin=$(find_bin)
    if [ -z "$bin" ]; then
      echo "demo-service: program not built (build target vyx-demo-service)" >&2
      exit 1
    fi
    mkdir -p "$data"
    first_start=
    if [ ! -d "$data/media" ] || [ ! -f "$data/ca.pem" ]; then
      first_start=1
      echo "demo-service: first start: making the certificates and the sample films and TV streams in $data (about 10 s)..."
    fi
    nohup "$bin" --port "$port" --data "$data" --update "$update" >"$logfile" 2>&1 &
    echo $! >"$pidfile"
    # The first start makes certificates and media (well under a minute).
    for tick in $(seq 1 240); do
      if [ -n "$first_start" ] && [ $((tick % 10)) -eq 0 ]; then
        echo "demo-service: still making the sample media ($((tick / 2)) s)..."
      fi
      if grep -q "DemoService: listening" "$logfile" 2>/dev/null; then
        echo "demo-service: started (pid $(cat "$pidfile"), port $port, data $data, log $logfile)"
        keys
        exit 0
      fi
      if ! kill -0 "$(cat "$pidfile")" 2>/dev/null; then
        echo "demo-service: failed to start:" >&2
        tail -n 20 "$logfile" >&2
        rm -f "$pidfile"
        exit 1
      fi
      sleep 0.5
    done
    echo "demo-service: no answer after 120 s; see $logfile" >&2
    exit 1
    ;;
  stop)
    if pid=$(running_pid); then
      kill "$pid"
      for _ in $(seq 1 20); do kill -0 "$pid" 2>/dev/null || break; sleep 0.25; done
      rm -f "$pidfile"
      echo "demo-service: stopped (pid $pid)"
    else
      rm -f "$pidfile"
      echo "demo-service: not running"
    fi
    ;;
  status)
    if pid=$(running_pid); then
      echo "demo-service: running (pid $pid, port $port, data $data)"
    else
      echo "demo-service: not running"
      exit 3
    fi
    ;;
  config)
    mkdir -p "$data"
    out="$data/vyx-$port.json"
    bin=$(find_bin)
    if [ -z "$bin" ]; then
      echo "demo-service: not built (build the vyx-demo-service target first)" >&2
      exit 1
    fi
    key=$("$bin" --data "$data" --print-update-key)
    sed -e "s/:8443/:$port/g" -e "s/\"servicePort\": *8443/\"servicePort\": $port/" \
        -e "s|\"caCertificateFile\": *\"[^\"]*\"|\"caCertificateFile\": \"ca.pem\"|" \
        -e "s|\"updatePublicKeyFile\": *\"[^\"]*\"|\"updatePublicKey\": \"$key\"|" "$here/config/vyx.json" >"$out"
    echo "$out"
    ;;
  *)
    echo "usage: $0 start|stop|status|config" >&2
    exit 2
    ;;
esac
