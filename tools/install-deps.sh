#!/usr/bin/env bash
# Installs the Debian packages that building and testing Sandalby needs.
# Quick when everything is present: it only calls apt when a package is missing.
set -euo pipefail

packages=(
  cmake make ninja-build g++ pkg-config
  g++-mingw-w64-i686 binutils-mingw-w64-i686 libz-mingw-w64-dev
  libgtest-dev libbenchmark-dev libpixman-1-dev libpng-dev zlib1g-dev
  # a real MP3 codec for the native decoder tests (Wine's ACM MP3 codec is built on it)
  libmpg123-dev
  clang libclang-rt-14-dev
  wine wine32:i386 fonts-wine xvfb xdotool x11-utils imagemagick fonts-wqy-microhei
  # the Wine tests under a window manager (tests/wine/test_window_manager.py)
  openbox
  # Wine's multimedia player: only the fallback for sound files neither MP3 nor WAV, and its tests
  gstreamer1.0-plugins-good:i386 gstreamer1.0-libav:i386
  sox libsox-fmt-mp3 lame librsvg2-bin icoutils zip unzip dpkg-dev libx11-dev libxtst-dev
  # tools/make-assets.sh stores its PNGs smaller, losslessly
  optipng advancecomp
  # the release launcher's menu entry is checked with desktop-file-validate
  desktop-file-utils
  python3
  # the launcher tests start the program under Chinese, Japanese and Russian locales (localedef)
  locales
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

need_src=0
if ! grep -rqs '^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null \
   && ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ 2>/dev/null; then
  need_src=1
fi

if [ ${#missing[@]} -eq 0 ] && [ $need_src -eq 0 ]; then
  exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
if [ $need_src -eq 1 ]; then
  # libpng for the Windows target is built from Debian's source package.
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    $SUDO sed -i 's/^Types: deb$/Types: deb deb-src/' /etc/apt/sources.list.d/debian.sources
  fi
  if ! grep -rqs 'deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null; then
    echo 'deb-src http://deb.debian.org/debian bookworm main' | $SUDO tee /etc/apt/sources.list.d/sandalby-src.list >/dev/null
  fi
fi
echo "Installing: ${missing[*]:-(source lists only)}" >&2
$SUDO apt-get update -qq
if [ ${#missing[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
fi
