#!/usr/bin/env bash
# Installs the Debian packages Velmoth builds and runs with, when any is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  libsdl2-dev libbullet-dev libsqlite3-dev nlohmann-json3-dev libfmt-dev
  libcpp-httplib-dev libstb-dev libglm-dev libepoxy-dev
  libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev
  xvfb xauth libgl1-mesa-dri libegl-mesa0 libegl1 mesa-utils
  fonts-comfortaa sox imagemagick python3 clang-14 libclang-rt-14-dev locales
  desktop-file-utils xdotool
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Tests read numbers with a comma-decimal locale in force, to show that no conversion of
# settings depends on the device's language.
if ! locale -a 2>/dev/null | grep -qiE '^de_DE\.utf-?8$'; then
  echo "Generating the de_DE.UTF-8 locale"
  $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
