#!/usr/bin/env bash
# Renders the pictures in assets/svg into the files the program embeds:
#   stick.png, wooden-fish.png and sandalby.ico (nine sizes; 256 kept as PNG).
# Usage: make-assets.sh [output-dir]   (default: assets/, whose results are committed)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
svg=$root/assets/svg
out=${1:-$root/assets}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

rsvg-convert -w 500 -h 500 "$svg/stick.svg" -o "$out/stick.png"
rsvg-convert -w 762 -h 544 "$svg/wooden-fish.svg" -o "$out/wooden-fish.png"

# 16 and 24 have their own drawings; the rest are the large one scaled.
frames=()
for size in 256 128 96 72 64 48 32 24 16; do
  src=$svg/icon.svg
  [ -f "$svg/icon-$size.svg" ] && src=$svg/icon-$size.svg
  rsvg-convert -w "$size" -h "$size" "$src" -o "$work/icon-$size.png"
  if [ "$size" = 256 ]; then
    frames+=("--raw=$work/icon-$size.png")
  else
    frames+=("$work/icon-$size.png")
  fi
done
icotool -c -o "$out/sandalby.ico" "${frames[@]}"
