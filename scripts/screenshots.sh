#!/bin/sh
# Pictures of the start screens, the explorer's track list and album grid, an album page, the
# library's two tabs and a playlist page with its track picker
# (covers and mini player included, each shot once every cover on it shows) in the dark and
# light themes at 1100x720 and 700x900, taken under Xvfb with real GL.
# Usage: scripts/screenshots.sh [output folder] (default: screenshots/).
# BUILD_DIR picks the build folder (default: build).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
out=${1:-$here/screenshots}
mkdir -p "$out"
out=$(cd "$out" && pwd)

cmake --build "$build" --target tst_qml

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -m 700 "$tmp/runtime"
export XDG_CACHE_HOME="$tmp/cache" XDG_RUNTIME_DIR="$tmp/runtime" XDG_CONFIG_HOME="$tmp/config"
export CALYRA_SCREENSHOT_DIR="$out" QT_QPA_PLATFORM=xcb
dbus-run-session -- xvfb-run -a -s "-screen 0 1280x800x24" \
    "$build/tests/tst_qml" -input "$here/tests/qml/tst_screenshots.qml"
echo "Screenshots in $out"
