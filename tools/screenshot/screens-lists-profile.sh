#!/usr/bin/env bash
# Pictures of the personal-list, collection, person and profile screens,
# wide (1280x800) and narrow (600x900, "-narrow"), into docs/screenshots.
# The screens' offscreen keyboard tests take them on their way (ScreenUi::shot).
#   tools/screenshot/screens-lists-profile.sh [build dir]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${1:-$here/build/default}" && pwd)
out="$here/docs/screenshots"
mkdir -p "$out"
tests=(test_favorites_screen test_history_screen test_subscriptions_screen test_playlist_screen
       test_collection_screen test_cast_screen test_profile_screen)
status=0
for run in "1280x800 ''" "600x900 -narrow"; do
  eval "set -- $run"
  for t in "${tests[@]}"; do
    bin=$(find "$build/tests/ui/screens" -name "$t" -type f -perm -u+x | head -1)
    [ -n "$bin" ] || { echo "screenshot: build $t first" >&2; exit 1; }
    echo "screenshot: $t $1"
    QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software VYX_SECRET_STORE=memory \
      VYX_SCREENSHOT_DIR="$out" VYX_SCREENSHOT_SIZE="$1" VYX_SCREENSHOT_SUFFIX="$2" \
      "$bin" -silent >/dev/null || { echo "screenshot: $t failed at $1" >&2; status=1; }
  done
done
exit $status
