#!/usr/bin/env bash
# Configures and builds into ./build, or into $CALYRA_BUILD_DIR (extra arguments go to cmake's
# configure step).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${CALYRA_BUILD_DIR:-build}
if [[ ! -f $dir/build.ninja ]]; then
  cmake -S . -B "$dir" -G Ninja "$@"
elif (($#)); then
  cmake -S . -B "$dir" "$@"
fi
# CALYRA_BUILD_TARGETS="a b" builds only those targets (and what they need).
targets=()
[[ -n ${CALYRA_BUILD_TARGETS:-} ]] && read -ra targets <<<"--target $CALYRA_BUILD_TARGETS"
cmake --build "$dir" --parallel "$(nproc)" "${targets[@]}"
