#!/usr/bin/env bash
# Installs what is missing, builds the client and the demo service (only them
# and what they need; scripts/test.sh builds everything), starts the demo
# service (unless it already runs) and the client against it.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$here/scripts/setup.sh"
"$here/scripts/build.sh" default vyx vyx-demo-service
cd "$here"

demo="$here/build/default/tools/demo-service/vyx-demo-service"
if [ -x "$demo" ]; then
  "$here/scripts/demo-service.sh" start
fi

if [ "$(id -u)" -eq 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display found; starting the client under Xvfb (:99)"
  exec xvfb-run -n 99 -s "-screen 0 1280x800x24" "$here/build/default/src/app/vyx" "$@"
fi
exec "$here/build/default/src/app/vyx" "$@"
