#!/usr/bin/env bash
# Renders the pictures in assets/svg into the files the program embeds:
#   stick.png, wooden-fish.png and sandalby.ico (nine sizes; 48 and up kept as PNG).
# Every PNG is stored as small as lossless recompression makes it (optipng's filters,
# then zopfli's deflate through advpng), still 8-bit RGBA, its pixels checked unchanged.
# Usage: make-assets.sh [output-dir]   (default: assets/, whose results are committed)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
svg=$root/assets/svg
out=${1:-$root/assets}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A rendered PNG ($1) stored smaller as $2: the same colour type and pixels, no chunks
# beyond the image's own.
squeeze() {
  cp "$1" "$work/squeezed.png"
  optipng -quiet -o7 -nx -strip all "$work/squeezed.png"
  advpng -q -z -4 "$work/squeezed.png"
  if ! cmp -s <(convert "$1" rgba:-) <(convert "$work/squeezed.png" rgba:-); then
    echo "make-assets.sh: recompressing $1 changed its pixels" >&2
    exit 1
  fi
  mv "$work/squeezed.png" "$2"
}

rsvg-convert -w 500 -h 500 "$svg/stick.svg" -o "$work/stick.png"
rsvg-convert -w 762 -h 544 "$svg/wooden-fish.svg" -o "$work/wooden-fish.png"
squeeze "$work/stick.png" "$out/stick.png"
squeeze "$work/wooden-fish.png" "$out/wooden-fish.png"

# 16 and 24 have their own drawings; the rest are the large one scaled. The sizes the
# window loads (32 and 16, and 24 beside them) stay plain bitmaps, which load without
# decoding; the larger ones, which only the shell shows, are PNGs (Windows Vista and
# later read PNG frames of any size), 7 to 21 times smaller than their bitmaps.
frames=()
for size in 256 128 96 72 64 48 32 24 16; do
  src=$svg/icon.svg
  [ -f "$svg/icon-$size.svg" ] && src=$svg/icon-$size.svg
  rsvg-convert -w "$size" -h "$size" "$src" -o "$work/icon-$size.png"
  if [ "$size" -ge 48 ]; then
    squeeze "$work/icon-$size.png" "$work/icon-$size.png"
    frames+=("--raw=$work/icon-$size.png")
  else
    frames+=("$work/icon-$size.png")
  fi
done
icotool -c -o "$out/sandalby.ico" "${frames[@]}"
