#!/usr/bin/env bash
# Runs the libFuzzer targets under ASan/UBSan (preset "fuzz", clang).
#   scripts/fuzz.sh                      every target for an hour each
#   scripts/fuzz.sh --seconds 60 NAME... the named targets for a minute each
#   scripts/fuzz.sh --build-only         only build them
#   --no-build                           run what is built
# Only the fuzz targets and what they link are built. Findings go to
# build/fuzz/findings/<target>/; corpora grow in build/fuzz/corpus/<target>/.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=3600
build=1
run=1
targets=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --build-only) run=0; shift ;;
    --no-build) build=0; shift ;;
    -h|--help) sed -n '2,9p' "$0"; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done
if [[ ${#targets[@]} -eq 0 ]]; then
  mapfile -t targets < <(grep -ho 'NAME fuzz_[a-z0-9_]*' "$here"/fuzz/*/CMakeLists.txt | awk '{print $2}' | sort)
fi
dir="$here/build/fuzz"
# Share the compiler cache with checkouts in other folders (see build.sh).
export CCACHE_BASEDIR="$here" CCACHE_NOHASHDIR=1
if [[ $build -eq 1 ]]; then
  if [[ ! -f "$dir/build.ninja" ]]; then
    (cd "$here" && cmake --preset fuzz >/dev/null)
  fi
  cmake --build "$dir" -j2 --target "${targets[@]}"
fi
[[ $run -eq 1 ]] || exit 0
status=0
for t in "${targets[@]}"; do
  corpus="$dir/corpus/$t"
  findings="$dir/findings/$t"
  mkdir -p "$corpus" "$findings"
  echo "fuzz: $t for ${seconds}s"
  if ! "$dir/fuzz/"*/"$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$findings/" "$corpus" 2>"$findings/last.log"; then
    echo "fuzz: $t FAILED, see $findings/" >&2
    tail -n 40 "$findings/last.log" >&2
    status=1
  fi
done
exit $status
