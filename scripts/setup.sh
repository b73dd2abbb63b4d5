#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, run and test VYX.
# Safe to run again: it only installs what is missing and stays quiet then.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

packages=(
  build-essential cmake ninja-build pkg-config ccache git lld clang-format
  clang libclang-rt-dev
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools qt6-tools-dev
  qt6-webengine-dev qt6-webchannel-dev qt6-svg-dev qt6-httpserver-dev
  libqt6sql6-sqlite libqt6opengl6-dev libgl-dev
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-window qml6-module-qtquick-templates qml6-module-qtquick-dialogs
  qml6-module-qtqml qml6-module-qtqml-workerscript qml6-module-qtwebengine
  qml6-module-qtwebchannel qml6-module-qtcore qml6-module-qttest
  qml6-module-qtquick-shapes qml6-module-qt-labs-platform qml6-module-qt-labs-folderlistmodel
  qcoro-qt6-dev qtkeychain-qt6-dev
  nlohmann-json3-dev libzip-dev zipcmp zipmerge ziptool unzip zip libsqlite3-dev sqlite3
  libssl-dev openssl ca-certificates curl
  libbenchmark-dev libgtest-dev
  xvfb xauth x11-utils imagemagick dbus-x11 dbus-daemon dbus-bin
  ffmpeg nginx-light
  fonts-material-design-icons-iconfont fonts-dejavu-core fonts-noto-core
  time
  desktop-file-utils appstream dpkg-dev
)
# Node.js may come from elsewhere than Debian; only install it when absent.
if ! command -v npm >/dev/null 2>&1; then
  packages+=(nodejs npm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Front-end assets (hls.js, Poppins) are pinned in package-lock.json and never committed.
stamp="$here/node_modules/.vyx-lock"
if [ ! -f "$stamp" ] || ! cmp -s "$here/package-lock.json" "$stamp"; then
  echo "setup: installing front-end assets"
  (cd "$here" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
  cp "$here/package-lock.json" "$stamp"
fi
