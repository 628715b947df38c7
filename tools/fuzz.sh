#!/usr/bin/env bash
# Fuzzes with libFuzzer (clang, AddressSanitizer, UndefinedBehaviorSanitizer,
# LeakSanitizer): the engine's PNG decoding and fitting, over the reduced libpng the engine
# ships (cmake/libpng.cmake, cmake/libpng_reading.dfa), then the sound file parsers.
# Usage: tools/fuzz.sh [runs] (default 1000000, for each target). SANDALBY_FUZZ_SEED fixes
# libFuzzer's seed, so that a short run (the test suite's) mutates the same way every time.
# The corpora grow in build/fuzz/corpus and build/fuzz/sound-corpus from the seeds in
# tests/fuzz/seeds and tests/fuzz/sound-seeds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-1000000}
seed=()
[ -z "${SANDALBY_FUZZ_SEED:-}" ] || seed=(-seed="$SANDALBY_FUZZ_SEED")
dir=$root/build/fuzz
if [ ! -f "$dir/build.ninja" ]; then
  # libpng from the source package the Windows build unpacked, when it has: the same files
  # as the engine's (else the fuzzing build fetches the package itself).
  libpng=()
  win_libpng=$root/build/win/_deps/libpng-deb
  [ ! -f "$win_libpng/source/CMakeLists.txt" ] || libpng=(-DSANDALBY_LIBPNG_DEB_DIR="$win_libpng")
  CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DSANDALBY_FUZZ=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo "${libpng[@]}" >/dev/null
fi
cmake --build "$dir" --target png_fuzz sound_fuzz >/dev/null
mkdir -p "$dir/corpus" "$dir/sound-corpus"
cd "$dir"
# The whole engine core is instrumented; sanitizer reports end the run with a failure.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=64:detect_leaks=1}
./tests/fuzz/png_fuzz "${seed[@]}" -runs="$runs" -max_len=16384 -rss_limit_mb=2048 -timeout=10 \
  -print_final_stats=1 corpus "$root/tests/fuzz/seeds" 2>&1 | tail -n 14
./tests/fuzz/sound_fuzz "${seed[@]}" -runs="$runs" -max_len=8192 -rss_limit_mb=2048 -timeout=10 \
  -print_final_stats=1 sound-corpus "$root/tests/fuzz/sound-seeds" 2>&1 | tail -n 14
