#!/usr/bin/env bash
# The whole test suite: native unit tests, then the tests of the Windows binaries under
# Wine on virtual X displays. Ends with ctest's summary line. Extra arguments go to ctest
# (for example -L unit, -L wine, -R window).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/build.sh"
"$root/tools/wine-prefix.sh" >/dev/null

# Wine tests run side by side, each in its own slot (prefix clone, X display, wineserver).
# They watch animations of a few milliseconds on the screen, so they get room: a quarter
# of the cores each. Each must hold on its first run: there are no retries.
cores=$(nproc)
slots=$(( cores / 4 )); [ "$slots" -ge 1 ] || slots=1; [ "$slots" -le 4 ] || slots=4
export SANDALBY_WINE_SLOTS=$slots
# ctest hands the slots out as the resource "quarters": a test that needs one starts only
# when one is free (the Wine tests, and the native tests that keep cores busy for long).
spec="$root/build/native/quarters.json"
printf '{"version":{"major":1,"minor":0},"local":[{"quarters":[{"id":"machine","slots":%d}]}]}\n' \
  "$slots" > "$spec"

cd "$root/build/native"
ctest --output-on-failure -j "$cores" --resource-spec-file "$spec" "$@"
