#!/usr/bin/env bash
# Whole-process comparisons for the updater:
#   verify-update on a 512 MiB file against sha256sum (goal: ratio <= 1.1)
#   extract-package of a 200 MiB payload against unzip (goal: ratio <= 1.5)
# Usage: compare.sh VYX_CLI [WORK_DIR]. Best of 3 runs each, page cache warm.
set -euo pipefail

cli=${1:?usage: compare.sh VYX_CLI [WORK_DIR]}
work=${2:-$(mktemp -d)}
mkdir -p "$work"
runs=3

now() { date +%s.%N; }
best() { # best wall time of $runs runs of "$@"
  local b=""
  for _ in $(seq "$runs"); do
    local t0 t1 d
    t0=$(now); "$@" >/dev/null; t1=$(now)
    d=$(echo "$t1 - $t0" | bc -l)
    if [ -z "$b" ] || (( $(echo "$d < $b" | bc -l) )); then b=$d; fi
  done
  printf '%.3f' "$b"
}
ratio() { printf '%.2f' "$(echo "$1 / $2" | bc -l)"; }

# 1. verify-update against sha256sum
big="$work/big.exe"
if [ ! -f "$big" ]; then
  { printf 'MZ'; head -c $((512 * 1024 * 1024 - 2)) /dev/urandom; } > "$big"
fi
digest=$(sha256sum "$big" | cut -d' ' -f1)
"$cli" verify-update "$big" --sha256 "$digest" | grep -qx ok
t_sha=$(best sha256sum "$big")
t_vyx=$(best "$cli" verify-update "$big" --sha256 "$digest")
echo "verify-update 512 MiB: vyx-cli ${t_vyx}s, sha256sum ${t_sha}s, ratio $(ratio "$t_vyx" "$t_sha") (goal <= 1.1)"

# 2. extract-package against unzip: 200 MiB, half random bytes, half text
src="$work/payload"
if [ ! -d "$src" ]; then
  mkdir -p "$src/bin" "$src/data"
  printf '#!/bin/sh\n' > "$src/vyx"
  for i in $(seq 1 25); do
    head -c $((4 * 1024 * 1024)) /dev/urandom > "$src/bin/blob$i.bin"
    head -c $((3 * 1024 * 1024)) /dev/urandom | base64 -w 76 > "$src/data/text$i.txt"
    truncate -s $((4 * 1024 * 1024)) "$src/data/text$i.txt"
  done
fi
stub="$work/stub.exe"
printf 'MZ stub' > "$stub"
stamp="bench-20504"
pkg="$work/package.exe"
"$cli" make-package --stub "$stub" --dir "$src" --stamp "$stamp" --out "$pkg" >/dev/null
stub_len=$(stat -c %s "$stub")
zip_len=$(( $(stat -c %s "$pkg") - stub_len - ${#stamp} - 20 ))
tail -c +$((stub_len + 1)) "$pkg" | head -c "$zip_len" > "$work/payload.zip"

out_vyx="$work/out-vyx"; out_unzip="$work/out-unzip"
run_vyx() { rm -rf "$out_vyx"; "$cli" extract-package "$pkg" --to "$out_vyx"; }
run_unzip() { rm -rf "$out_unzip"; unzip -q -o "$work/payload.zip" -d "$out_unzip"; }
t_unzip=$(best run_unzip)
t_ext=$(best run_vyx)
diff -r "$out_vyx" "$out_unzip" >/dev/null
echo "extract-package 200 MiB: vyx-cli ${t_ext}s, unzip ${t_unzip}s, ratio $(ratio "$t_ext" "$t_unzip") (goal <= 1.5)"
