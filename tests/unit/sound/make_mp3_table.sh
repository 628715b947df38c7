#!/usr/bin/env bash
# Real encodings for the decoder's tests, made by lame from sweeps made by sox: the low
# bitrates whose bit reservoir reaches many frames back, free format, VBR, the common CBR
# rates and MPEG-2.5. Each is 3 s, longer than the player's kept start.
#   make_mp3_table.sh DIR
set -euo pipefail
dir=$1
mkdir -p "$dir"
sweep() {  # rate channels file
  local sides=(sine 150-6000)
  [ "$2" = 2 ] && sides+=(sine 6000-150)
  sox -D -n -r "$1" -c "$2" -b 16 "$3" synth 3 "${sides[@]}" vol 0.5
}
while read -r name rate channels args; do
  sweep "$rate" "$channels" "$dir/$name.wav"
  # shellcheck disable=SC2086
  lame --quiet $args --resample "$rate" "$dir/$name.wav" "$dir/$name.mp3"
  rm "$dir/$name.wav"
done <<'TABLE'
cbr8-16k-mono 16000 1 -b 8 -m m
cbr8-16k-stereo 16000 2 -b 8 -m j
cbr8-22k-mono 22050 1 -b 8 -m m
cbr8-22k-stereo 22050 2 -b 8 -m j
cbr8-24k-mono 24000 1 -b 8 -m m
cbr8-24k-stereo 24000 2 -b 8 -m j
free16-48k-stereo 48000 2 --freeformat -b 16
free12-16k-stereo 16000 2 --freeformat -b 12
vbr-v9-44k-stereo 44100 2 -V 9
cbr32-44k-stereo 44100 2 -b 32
cbr128-44k-stereo 44100 2 -b 128
cbr320-44k-stereo 44100 2 -b 320
mpeg25-8k-mono 8000 1 -b 8 -m m
TABLE
touch "$dir/stamp"
