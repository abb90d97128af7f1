#!/usr/bin/env bash
# Installs every Debian package the project needs. Safe to run again: packages
# already present are left alone and apt is not even asked.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  clang
  # libFuzzer and the sanitizer runtimes of clang (only recommended by clang,
  # and recommendations are not installed): the fuzz targets
  libclang-rt-dev
  libsdl2-dev libimgui-dev libstb-dev
  libx11-dev
  libfreetype-dev libfontconfig-dev libharfbuzz-dev
  libjpeg-dev libpng-dev
  libluajit-5.1-dev
  libvorbis-dev libmpg123-dev libsndfile1-dev
  libfluidsynth-dev timgm6mb-soundfont
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  fonts-ipafont-gothic fonts-ipafont-mincho
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
  # /usr/bin/time: peak memory of the runs in bench/window_startup.sh
  time
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
