#!/usr/bin/env bash
# Soak of resume: N downloads from a throw-away nginx on 127.0.0.1 with
# `vyx-cli download`, each killed with SIGKILL at a random point and started
# again until it ends. Halfway through the series the file on the server is
# replaced by another of the same size, between the kill and the resume of
# that download: it must then come whole from the new file (or be refused),
# never as a mix. Reports intact files / total.
#   soak.sh VYX_CLI [DOWNLOADS=50] [SIZE_MIB=16] [RATE=8m]
set -euo pipefail

cli=${1:?usage: soak.sh VYX_CLI [DOWNLOADS] [SIZE_MIB] [RATE]}
count=${2:-50}
size_mib=${3:-16}
rate=${4:-8m}
for tool in "$(command -v nginx || echo /usr/sbin/nginx)" sha256sum timeout python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done
. "$(dirname "${BASH_SOURCE[0]}")/loopback_nginx.sh"
head -c "$((size_mib * 1024 * 1024))" /dev/urandom > "$work/v1.bin"
head -c "$((size_mib * 1024 * 1024))" /dev/urandom > "$work/v2.bin"
v1=$(sha256sum < "$work/v1.bin" | cut -d' ' -f1)
v2=$(sha256sum < "$work/v2.bin" | cut -d' ' -f1)
cp "$work/v1.bin" "$work/www/film.bin"
touch -d '2026-01-01 00:00:00' "$work/www/film.bin"

# Slow enough that every kill point lies inside the transfer.
start_loopback_nginx "limit_rate $rate;"

url="http://127.0.0.1:$port/film.bin"
half=$((count / 2))
intact=0
interrupted=0
changed_result="not reached"
expected=$v1
for i in $(seq 1 "$count"); do
  target="$work/out/film-$i.bin"
  # A kill point anywhere from the first bytes to near the end.
  kill_after=$(python3 -c "import random; print(round(random.uniform(0.05, 1.9), 2))")
  # In a subshell: the shell's own "Killed" notice stays out of the report.
  ( timeout -s KILL "${kill_after}s" "$cli" download "$url" --to "$target" >/dev/null 2>&1 ) 2>/dev/null || true
  [ -e "$target.part" ] && interrupted=$((interrupted + 1))
  if [ "$i" -eq "$half" ]; then
    # The file changes while this download is interrupted.
    cp "$work/v2.bin" "$work/www/film.bin.new"
    mv "$work/www/film.bin.new" "$work/www/film.bin"
    touch -d '2026-06-01 00:00:00' "$work/www/film.bin"
    expected=$v2
  fi
  ok=0
  for _attempt in 1 2 3; do
    if "$cli" download "$url" --to "$target" >"$work/last.log" 2>&1; then ok=1; break; fi
  done
  got=""
  [ -f "$target" ] && got=$(sha256sum < "$target" | cut -d' ' -f1)
  if [ "$ok" -eq 1 ] && [ "$got" = "$expected" ]; then
    intact=$((intact + 1))
  elif [ "$ok" -eq 0 ] && [ ! -f "$target" ]; then
    echo "download $i refused: $(tail -n1 "$work/last.log")"
  else
    echo "download $i NOT intact (completed=$ok, v1=$([ "$got" = "$v1" ] && echo yes || echo no), v2=$([ "$got" = "$v2" ] && echo yes || echo no))"
  fi
  if [ "$i" -eq "$half" ]; then
    if [ "$got" = "$v2" ]; then changed_result="fetched whole"; elif [ "$ok" -eq 0 ]; then changed_result="refused"; else changed_result="MIXED"; fi
  fi
  rm -f "$target" "$target.part" "$target.part.meta"
done
echo "soak: intact $intact/$count (interrupted mid-transfer: $interrupted; file changed at download $half: $changed_result)"
[ "$intact" -eq "$count" ]
