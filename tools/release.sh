#!/usr/bin/env bash
# Builds the release from the last commit, never from the working tree: the commit is
# unpacked (git archive) into a clean folder, build/release-tree, configured as a Release
# build and built there, then packed into build/release: the zip, SHA256SUMS and the
# build-info file (the commit, its time, the compiler, libpng's source by version and
# SHA-256). Prints the zip's path. The zip's times come from the commit, so a rebuild of
# the same commit with the same inputs gives the same bytes.
#
# A tree with uncommitted changes is refused (they would not be in the release), unless
# --allow-dirty. libpng comes from Debian's source package as Debian serves it on the
# day; when that is not the one recorded in cmake/libpng-source.txt the build says so in
# one line and goes on.
#
# tools/release.sh --check: builds the last commit twice from nothing, in a folder under
# build/ and in a temporary one, each fetching its own libpng, under different umasks, time
# zones and locales, and compares the SHA-256 of every file of the two releases. Exits 1
# when any differs.
set -euo pipefail
root=$(cd -P -- "$(dirname -- "$0")/.." && pwd -P)
check=0 allow_dirty=0
for arg in "$@"; do
  case $arg in
    --check) check=1 ;;
    --allow-dirty) allow_dirty=1 ;;
    *) echo "Usage: tools/release.sh [--check] [--allow-dirty]" >&2; exit 2 ;;
  esac
done

commit=$(git -C "$root" rev-parse HEAD)
if [ $check -eq 0 ] && [ $allow_dirty -eq 0 ] &&
   [ -n "$(git -C "$root" status --porcelain --untracked-files=no)" ]; then
  echo "The tree has uncommitted changes, which a release leaves out (it is built from the last commit): commit them, or build the last commit anyway with --allow-dirty." >&2
  exit 1
fi
export SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct "$commit")
version=$(sed -n 's/^project(Sandalby VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
zip_name=Sandalby-$version-win32.zip
recorded_libpng=$root/cmake/libpng-source.txt

"$root/tools/install-deps.sh"

# The recorded lines of a source list, without comments, in a fixed order.
source_lines() { grep -v '^#' -- "$1" | LC_ALL=C sort; }

# One build of the commit from nothing in $1; its release in $2. Any failing step ends it,
# and the script, there: it is never called where a failure is tested (`… || exit`, `if`),
# which would turn set -e off inside it.
build_once() {  # dir, out
  local dir=$1 out=$2 log=$1/build.log
  trap 'echo "The release build in $dir stopped at a failing step: $BASH_COMMAND" >&2' ERR
  rm -rf -- "$dir" "$out"
  mkdir -p -- "$dir/src" "$dir/build" "$out"
  git -C "$root" archive "$commit" | tar -x -C "$dir/src"
  if ! { cmake -S "$dir/src" -B "$dir/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
           -DCMAKE_TOOLCHAIN_FILE="$dir/src/cmake/mingw-i686.cmake" &&
         cmake --build "$dir/build" -j "$(nproc)" \
           --target Sandalby ExuiKrnln sandalby_knock_sound; } >"$log" 2>&1; then
    echo "The release build in $dir failed; its last lines ($log):" >&2
    tail -n 30 -- "$log" >&2
    exit 1
  fi
  local used=$dir/build/libpng-source.txt
  local used_version recorded_version
  used_version=$(sed -n 's/^version //p' "$used")
  recorded_version=$(sed -n 's/^version //p' "$recorded_libpng")
  if [ "$used_version" != "$recorded_version" ]; then
    echo "libpng: Debian now serves $used_version, the release records $recorded_version (cmake/libpng-source.txt); built with $used_version."
  elif [ "$(source_lines "$used")" != "$(source_lines "$recorded_libpng")" ]; then
    echo "libpng: Debian serves $used_version with other bytes than recorded (cmake/libpng-source.txt); built with what it serves."
  fi
  python3 "$dir/src/tools/release.py" "$dir/build/bin" "$out" >/dev/null
  {
    echo "Sandalby $version, commit $commit"
    echo "SOURCE_DATE_EPOCH $SOURCE_DATE_EPOCH"
    echo "build type Release"
    echo "compiler $(i686-w64-mingw32-g++ --version | head -n 1)"
    echo "libpng source (Debian's libpng1.6 package):"
    source_lines "$used"
  } > "$out/$(basename -- "$zip_name" .zip)-build-info.txt"
}

if [ $check -eq 0 ]; then
  build_once "$root/build/release-tree" "$root/build/release"
  echo "$root/build/release/$zip_name"
  exit 0
fi

first=$root/build/release-check
second=$(mktemp -d "${TMPDIR:-/tmp}/sandalby-release-check.XXXXXX")
trap 'rm -rf -- "$second" "$first"' EXIT
# Each build in its own subshell, under its own umask, time zone and locale; a subshell
# that fails ends the script (set -e), and the second never starts after a failed first.
first_env="umask 0022, TZ=UTC, LC_ALL=C.UTF-8"
second_env="umask 0077, TZ=Pacific/Kiritimati, LC_ALL=C"
(umask 0022; export TZ=UTC LC_ALL=C.UTF-8; build_once "$first/tree" "$first/out")
(umask 0077; export TZ=Pacific/Kiritimati LC_ALL=C; build_once "$second/tree" "$second/out")
for out in "$first/out" "$second/out"; do
  cp -- "$(dirname -- "$out")/tree/build/bin/Sandalby.exe" \
        "$(dirname -- "$out")/tree/build/bin/ExuiKrnln.dll" "$out/"
done

echo "Two builds of $commit (SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH):"
echo "  in $first ($first_env)"
echo "  in $second ($second_env)"
status=0
for name in Sandalby.exe ExuiKrnln.dll "$zip_name" SHA256SUMS \
            "$(basename -- "$zip_name" .zip)-build-info.txt"; do
  a=$(sha256sum -- "$first/out/$name" | cut -d' ' -f1)
  b=$(sha256sum -- "$second/out/$name" | cut -d' ' -f1)
  if [ "$a" = "$b" ]; then
    echo "  same      $a  $name"
  else
    echo "  DIFFERENT $a $b  $name"
    status=1
  fi
done
if [ "$(source_lines "$first/tree/build/libpng-source.txt")" != "$(source_lines "$recorded_libpng")" ]; then
  echo "Debian serves another libpng source than the recorded one: a build from another day, with the recorded source, may differ from these."
fi
exit $status
