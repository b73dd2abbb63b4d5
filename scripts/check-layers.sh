#!/usr/bin/env bash
# Keeps includes pointing down the layers. Each source folder may include its
# own headers and those of the folders its row names; anything else is an
# upward or sideways include and fails the check with file:line and the rule.
set -euo pipefail
# The table holds patterns; never expand them against file names.
set -f
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

# folder (under src/)   folders it may include from, besides itself
declare -A allowed=(
  [core]=""
  [data/prefs]="core"
  [data/dto]="core data/prefs"
  [data/api]="core data/prefs data/dto"
  [data/db]="core data/dto"
  [data/repository]="core data/prefs data/dto data/api data/db"
  [data/downloads]="core data/dto"
  [data/update]="core"
  [player]="core data/prefs data/dto"
  [player/browser]="core data/prefs data/dto player"
  [state]="core data/prefs data/dto data/api data/db data/repository data/downloads player"
  [navigation]="core data/prefs data/dto state"
  [ui]="core data/* player state navigation"
  [ui/screens/*]="core data/* player player/browser state navigation ui"
  # The doubles and the window-less session: only vyx-cli and the tests use them.
  [testing]="core data/* player player/browser state navigation ui ui/screens/*"
  # Everything but the doubles: the shipped program never includes src/testing.
  [app]="core data/* player player/browser state navigation ui ui/screens/*"
)
# Outside src/: tools, tests, benchmarks and fuzzers use any library, but
# nothing below the entry point includes from src/app (its own tests aside).
outside_allowed="core data/* player player/browser state navigation ui ui/screens/* testing"

# The layer a path under src/ belongs to.
layer_of() {
  local p=$1
  case $p in
    ui/screens/*/*) p=${p#ui/screens/}; echo "ui/screens/${p%%/*}" ;;
    ui/*) echo ui ;;
    player/browser/*) echo player/browser ;;
    data/*/*) p=${p#data/}; echo "data/${p%%/*}" ;;
    */*) echo "${p%%/*}" ;;
    *) echo "" ;;
  esac
}

# True when layer $2 matches one of the patterns in $1.
matches() {
  local pattern
  for pattern in $1; do
    # shellcheck disable=SC2053
    [[ $2 == $pattern ]] && return 0
  done
  return 1
}

rule_of() {
  local from=$1 key
  for key in "${!allowed[@]}"; do
    # shellcheck disable=SC2053
    if [[ $from == $key ]]; then
      echo "$key"
      return
    fi
  done
}

failures=0
while IFS= read -r hit; do
  file=${hit%%:*}
  rest=${hit#*:}
  line=${rest%%:*}
  include=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/' <<<"${rest#*:}")
  target=$(layer_of "$include")
  [[ -z $target ]] && continue
  # Only includes of our own folders are checked (system and Qt headers have no quotes).
  [[ -d src/${include%/*} || $include == core/version.h ]] || continue

  if [[ $file == src/* ]]; then
    from=$(layer_of "${file#src/}")
    [[ $from == "$target" ]] && continue
    key=$(rule_of "$from")
    if [[ -z $key ]]; then
      echo "$file:$line: folder src/$from has no row in scripts/check-layers.sh" >&2
      failures=$((failures + 1))
      continue
    fi
    matches "${allowed[$key]}" "$target" && continue
    echo "$file:$line: src/$from may not include $include (src/$from may include: ${allowed[$key]:-nothing outside itself})" >&2
  else
    matches "$outside_allowed" "$target" && continue
    [[ $target == app && $file == tests/app/* ]] && continue
    echo "$file:$line: $include is the entry point's; nothing outside src/app includes it" >&2
  fi
  failures=$((failures + 1))
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+/[^"]+"' \
           --include='*.h' --include='*.cpp' src tools tests bench fuzz 2>/dev/null || true)

if ((failures)); then
  echo "check-layers: $failures include(s) break the layer table" >&2
  exit 1
fi
echo "check-layers: includes point down"
