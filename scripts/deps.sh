#!/usr/bin/env bash
# Installs the Debian packages the build, the game, the tests and the fuzz targets need.
# Safe to run again: it only calls apt-get when something is missing.
# ccache is not needed; the build uses it when it is installed (apt-get install ccache).
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git googletest libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libepoxy-dev libglm-dev libstb-dev
  libsndfile1-dev libsamplerate0-dev libkissfft-dev libebur128-dev libaubio-dev
  nlohmann-json3-dev libsqlite3-dev libcpp-httplib-dev libcli11-dev libspdlog-dev libnotify-dev
  fonts-inter fonts-dejavu-core fonts-material-design-icons-iconfont
  libgl1-mesa-dri libegl1 libegl-mesa0 xvfb xauth imagemagick
  desktop-file-utils appstream librsvg2-bin groff-base
  clang libfuzzer-14-dev clang-format
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
