#!/usr/bin/env bash
# The whole test suite: native unit tests, then the tests of the Windows binaries under
# Wine on virtual X displays. Ends with ctest's summary line. Extra arguments go to ctest
# (for example -L unit, -L wine, -R window).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/build.sh"
"$root/tools/wine-prefix.sh" >/dev/null

# Wine tests run side by side, each in its own slot (prefix clone, X display, wineserver),
# a quarter of the cores each (tests/CMakeLists.txt). Each must hold on its first run:
# there are no retries.
cores=$(nproc)
cd "$root/build/native"
ctest --output-on-failure -j "$cores" "$@"
