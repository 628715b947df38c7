#!/usr/bin/env bash
# Synthesises the knock of the wooden fish and encodes it to assets/木鱼.mp3.
# A few milliseconds of noise strike the "block"; high-Q band-passes ring at the
# hollow body's modes and die away fast, as a dry wooden "tok" does. The tail is
# faded and padded with digital silence so playback ends without a click.
# Usage: make-knock-sound.sh [output.mp3]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/assets/木鱼.mp3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rate=44100
ring=0.2      # seconds the resonances are allowed to ring
tail=0.06     # fade at the end of the ring
silence=0.02  # true zeros after it

# -R: fixed noise seed, so every run gives the same knock
strike() { sox -R -D -n -r $rate -c 1 -e floating-point -b 32 "$@"; }

# body modes: frequency (Hz), Q (decay time ~ Q / (pi f)), level (dB)
modes=("560 35 0" "1270 40 -6" "2630 30 -12")
mix=()
i=0
for m in "${modes[@]}"; do
  read -r f q level <<<"$m"
  strike "$work/mode$i.wav" synth 0.002 whitenoise pad 0 $ring bandpass "$f" "${q}q" gain -n "$level"
  mix+=(-v 0.4 "$work/mode$i.wav")
  i=$((i + 1))
done
# the click of the contact itself: short, bright, quickly gone
strike "$work/click.wav" synth 0.004 whitenoise vol 0.5 highpass 1800 fade t 0 0.004 0.003 gain -n -14 pad 0 $ring
mix+=(-v 0.4 "$work/click.wav")

sox -D -m "${mix[@]}" -b 16 -e signed-integer "$work/knock.wav" trim 0 $ring fade t 0 $ring $tail gain -n -0.3 pad 0 $silence
lame --quiet -t -m m -b 128 "$work/knock.wav" "$out"
