#!/usr/bin/env bash
# Installs what is missing, then builds both halves of the tree incrementally:
#   build/win     Sandalby.exe, ExuiKrnln.dll and the Windows-side test programs
#   build/native  unit tests, benchmarks and the Wine test suite
# With the argument "win", only the Windows half.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-deps.sh"

jobs=$(nproc)
build_type=${SANDALBY_BUILD_TYPE:-Release}
configure() {  # dir, extra args...
  local dir=$1; shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" "$@" >/dev/null
  fi
}
configure "$root/build/win" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake"
cmake --build "$root/build/win" -j "$jobs"
[ "${1:-}" = win ] && exit 0
configure "$root/build/native" -DSANDALBY_WIN_DIR="$root/build/win/bin"
cmake --build "$root/build/native" -j "$jobs"
