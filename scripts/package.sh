#!/usr/bin/env bash
# Builds the Debian package: installs what is missing, builds the program and its icons in
# BUILD_DIR (default: build; extra arguments go to cmake's configure step), then runs
# `cpack -G DEB`. The .deb lands in BUILD_DIR/package/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
build=${BUILD_DIR:-build}
if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S . -B "$build" -G Ninja "$@"
elif (($#)); then
  cmake -S . -B "$build" "$@"
fi
cmake --build "$build" --target calyra calyra_icons --parallel "$(nproc)"
(cd "$build" && cpack -G DEB -B "$PWD/package")
ls "$build"/package/*.deb
