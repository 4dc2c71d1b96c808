#!/usr/bin/env bash
# Installs the Debian packages Calyra needs to build, run and test. Idempotent: when everything
# is present it only asks dpkg and returns. With --bench it also installs what the benchmarks
# alone use (bench/playing.py: the mpv player to compare with, a window manager to minimise;
# bench/soak.py: gdbus, to drive and follow the media controls).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git python3 ccache
  qt6-base-dev qt6-base-dev-tools libgl-dev
  qt6-declarative-dev qt6-declarative-dev-tools
  qt6-httpserver-dev qt6-websockets-dev
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtqml-workerscript
  qml6-module-qttest
  qml6-module-qtqml qml6-module-qtqml-models
  qcoro-qt6-dev
  qtkeychain-qt6-dev libsecret-1-0
  libsimdjson-dev
  libmpv-dev
  libprotobuf-dev protobuf-compiler
  dbus gnome-keyring playerctl
  xvfb xauth openssl xdotool
  clang libclang-rt-14-dev
  clang-format clang-tidy
  qt6-svg-dev
  qt6-l10n-tools qt6-tools-dev
  desktop-file-utils appstream
  file dpkg-dev
)

if [[ "${1:-}" == "--bench" ]]; then
  packages+=(mpv openbox libglib2.0-bin)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
