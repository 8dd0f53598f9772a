#!/usr/bin/env bash
# Installs every Debian package the project builds, tests or runs with.
# Only what is missing is installed; safe to run again.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config clang lld python3
  libgtest-dev libgmock-dev libbenchmark-dev
  # the character maps from which a test builds a decimal-comma locale with localedef
  locales
  # the Unicode Character Database, against which a test checks the log's table of unshown characters
  unicode-data
  # data formats
  zlib1g-dev libminizip-dev libtinyxml2-dev rapidjson-dev libxxhash-dev uthash-dev
  # images and text
  libpng-dev libjpeg-dev libtiff-dev libwebp-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  # networking
  libcurl4-openssl-dev libwebsockets-dev libssl-dev ca-certificates openssl
  # scripting
  libluajit-5.1-dev libtolua++5.1-dev lua-socket-dev lua-cjson-dev
  # window, GL, sound
  libsdl2-dev libgles-dev libegl-dev libgl1-mesa-dri xvfb xauth
  libopenal-dev libsndfile1-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
