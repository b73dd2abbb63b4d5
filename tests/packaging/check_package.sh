#!/usr/bin/env bash
# Makes the Debian package from a configured build tree, unpacks it into a
# clean temporary root and checks what a user's system would get.
# Usage: check_package.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" \
   -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip >"$work/cpack.log" 2>&1) \
  || { cat "$work/cpack.log" >&2; fail "cpack"; }
deb=$(ls "$work"/out/vyx_*.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || fail "no package made"

control=$(dpkg-deb -f "$deb" Package Version Depends)
echo "$control" | grep -q '^Package: vyx$' || fail "package name: $control"
echo "$control" | grep -q '^Version: 2.5.3$' || fail "version: $control"
echo "$control" | grep -q 'libqt6core6' || fail "shared-library dependencies missing: $control"
echo "$control" | grep -q 'qml6-module-qtwebengine' || fail "QML module dependencies missing: $control"
# No Qt of our own inside: the system's is used.
if dpkg-deb -c "$deb" | grep -q 'libQt6'; then fail "package bundles Qt"; fi

root="$work/root"
dpkg-deb -x "$deb" "$root"
for f in usr/bin/vyx usr/lib/vyx/VYXApplyUpdate \
         usr/share/applications/app.vyx.Desktop.desktop \
         usr/share/metainfo/app.vyx.Desktop.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/app.vyx.Desktop.svg \
         usr/share/icons/hicolor/48x48/apps/app.vyx.Desktop.png \
         usr/share/icons/hicolor/128x128/apps/app.vyx.Desktop.png \
         usr/share/icons/hicolor/256x256/apps/app.vyx.Desktop.png \
         usr/share/vyx/assets/js/injection_common.js \
         usr/share/vyx/assets/branding/logo.svg \
         usr/share/vyx/node_modules/hls.js/dist/hls.min.js; do
  [ -e "$root/$f" ] || fail "missing $f"
done
ls "$root"/usr/share/vyx/node_modules/@fontsource/poppins/files/poppins-latin-400-normal.woff* >/dev/null \
  || fail "missing the Poppins font files"

desktop-file-validate "$root/usr/share/applications/app.vyx.Desktop.desktop" || fail "desktop file"
appstreamcli validate --no-net "$root/usr/share/metainfo/app.vyx.Desktop.metainfo.xml" >"$work/as.log" 2>&1 \
  || { cat "$work/as.log" >&2; fail "AppStream metadata"; }

version=$("$root/usr/bin/vyx" --version)
[ "$version" = "VYX 2.5.3 (build 20503)" ] || fail "installed vyx --version said: $version"
"$root/usr/bin/vyx" --help | grep -q -- '--config FILE' || fail "installed vyx --help"
echo "package ok: $(basename "$deb"), $(du -h "$deb" | cut -f1)"
