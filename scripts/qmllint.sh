#!/usr/bin/env bash
# Runs qmllint over every QML module of a configured and built tree (the commands
# Qt's <module>_qmllint targets run) and fails on any warning that
# scripts/qmllint-baseline.txt does not list. Warnings are compared without
# line numbers, so edits elsewhere in a file do not move them.
#
#   scripts/qmllint.sh [build dir]      default: build/ci when CI=true, else build/default
#   scripts/qmllint.sh --print [dir]    prints today's warnings in the baseline's format
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
baseline="$here/scripts/qmllint-baseline.txt"
print=0
if [ "${1:-}" = "--print" ]; then
  print=1
  shift
fi
default_dir=build/default
[ "${CI:-}" = "true" ] && default_dir=build/ci
dir=${1:-$here/$default_dir}
[ -f "$dir/build.ninja" ] || { echo "qmllint: $dir is not a configured build" >&2; exit 2; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
grep -E '^ *COMMAND = cd .*/qmllint ' "$dir/build.ninja" | grep -v -- ' --json ' |
  sed -E 's/^ *COMMAND = //' > "$tmp/commands"
modules=$(wc -l < "$tmp/commands")
[ "$modules" -gt 0 ] || { echo "qmllint: no QML module found in $dir" >&2; exit 2; }
while IFS= read -r command; do
  bash -c "$command" >> "$tmp/out" 2>&1 || true
done < "$tmp/commands"

# "Warning: <file>:<line>:<col>: <message>" -> "<file>: <message>", counted.
grep -E '^Warning: ' "$tmp/out" |
  sed -E "s#^Warning: ##; s#^$here/##; s#^([^:]+):[0-9]+:[0-9]+: #\1: #" |
  sort | uniq -c | awk '{ n = $1; $1 = ""; sub(/^ /, ""); print n "\t" $0 }' > "$tmp/now"

if [ "$print" = 1 ]; then
  awk -F'\t' '{ print $1 " " $2 }' "$tmp/now"
  exit 0
fi

# Baseline lines: "<count> <file>: <message>"; "#" starts a comment (the reasons).
grep -vE '^[[:space:]]*(#|$)' "$baseline" | sed -E 's/^([0-9]+) /\1\t/' > "$tmp/known" || true
new=$(awk -F'\t' 'NR == FNR { known[$2] = $1; next }
                  ($2 in known) == 0 || $1 > known[$2] { print $1 - ($2 in known ? known[$2] : 0) " new: " $2 }' \
      "$tmp/known" "$tmp/now")
gone=$(awk -F'\t' 'NR == FNR { now[$2] = $1; next }
                   ($2 in now) == 0 || $1 > now[$2] { print "fixed, drop from the baseline: " $2 }' \
       "$tmp/now" "$tmp/known")
total=$(awk -F'\t' '{ s += $1 } END { print s + 0 }' "$tmp/now")
echo "qmllint: $modules modules, $total warnings"
[ -n "$gone" ] && echo "$gone"
if [ -n "$new" ]; then
  echo "$new"
  echo "qmllint: warnings not in scripts/qmllint-baseline.txt (full text below)" >&2
  grep -F -f <(awk '{ sub(/^[0-9]+ new: /, ""); sub(/: .*/, ""); print }' <<<"$new" | sort -u) "$tmp/out" >&2 || true
  exit 1
fi
