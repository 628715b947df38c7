#!/usr/bin/env bash
# Builds and packs build/release/Sandalby-1.0.0-win32.zip; prints its path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/build.sh" >/dev/null
python3 "$root/tools/release.py" "$root/build/win/bin" "$root/build/release"
