#!/usr/bin/env bash
# The whole test suite: native unit tests, then the tests of the Windows binaries under
# Wine on virtual X displays. Ends with ctest's summary line. Extra arguments go to ctest
# (for example -L unit, -L wine, -R window).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/build.sh"
"$root/tools/wine-prefix.sh" >/dev/null

# Wine tests run side by side, each in its own slot (prefix clone, X display, wineserver).
cores=$(nproc)
slots=$(( cores / 2 )); [ "$slots" -ge 1 ] || slots=1; [ "$slots" -le 6 ] || slots=6
spec=$root/build/native/wine-slots.json
{
  printf '{"version":{"major":1,"minor":0},"local":[{"wine":['
  for ((i = 0; i < slots; i++)); do
    [ "$i" -eq 0 ] || printf ','
    printf '{"id":"%d","slots":1}' "$i"
  done
  printf ']}]}\n'
} > "$spec"

cd "$root/build/native"
ctest --output-on-failure -j "$cores" --resource-spec-file "$spec" "$@"
