#!/usr/bin/env bash
# Builds and packs build/release/Sandalby-1.0.0-win32.zip and SHA256SUMS beside it; prints
# the zip's path. The zip's times come from the last commit, so a rebuild of the same
# commit gives the same bytes.
#
# tools/release.sh --check: builds the last commit twice from scratch, in two temporary
# folders one after the other, and compares the SHA-256 of every file of the two releases
# (Sandalby.exe, ExuiKrnln.dll, the zip, SHA256SUMS). Exits 1 when any differs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct)}

if [ "${1:-}" != --check ]; then
  "$root/tools/build.sh" >/dev/null
  python3 "$root/tools/release.py" "$root/build/win/bin" "$root/build/release"
  exit 0
fi

"$root/tools/install-deps.sh"
commit=$(git -C "$root" rev-parse HEAD)
work=$(mktemp -d "${TMPDIR:-/tmp}/sandalby-release-check.XXXXXX")
trap 'rm -rf "$work"' EXIT

# One clean build of the commit in its own folder; its release in $dir/out.
build_once() {  # dir
  local dir=$1
  mkdir -p "$dir/src" "$dir/build"
  git -C "$root" archive "$commit" | tar -x -C "$dir/src"
  # libpng's Debian source package is an input, not a product: reuse a download.
  if [ -d "$root/build/win/_deps/libpng-deb/source" ]; then
    mkdir -p "$dir/build/_deps"
    cp -r "$root/build/win/_deps/libpng-deb" "$dir/build/_deps/"
  fi
  cmake -S "$dir/src" -B "$dir/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$dir/src/cmake/mingw-i686.cmake" >/dev/null
  cmake --build "$dir/build" -j "$(nproc)" --target Sandalby ExuiKrnln sandalby_knock_sound \
    >"$dir/build.log" 2>&1 || { tail -n 30 "$dir/build.log" >&2; exit 1; }
  python3 "$dir/src/tools/release.py" "$dir/build/bin" "$dir/out" >/dev/null
  cp "$dir/build/bin/Sandalby.exe" "$dir/build/bin/ExuiKrnln.dll" "$dir/out/"
}

build_once "$work/first"
build_once "$work/second-build"

echo "Two builds of $commit (SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH):"
status=0
for name in Sandalby.exe ExuiKrnln.dll Sandalby-1.0.0-win32.zip SHA256SUMS; do
  a=$(sha256sum "$work/first/out/$name" | cut -d' ' -f1)
  b=$(sha256sum "$work/second-build/out/$name" | cut -d' ' -f1)
  if [ "$a" = "$b" ]; then
    echo "  same      $a  $name"
  else
    echo "  DIFFERENT $a $b  $name"
    status=1
  fi
done
exit $status
