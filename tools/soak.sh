#!/usr/bin/env bash
# The long soak: builds, then 10,000 knocks by real clicks and 30 minutes of auto merit
# under Wine, printing the samples and the drift after warm-up.
#   tools/soak.sh [--clicks N] [--minutes M] [--every SECONDS] [--slot N]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/build.sh"
"$root/tools/wine-prefix.sh" >/dev/null
export SANDALBY_WIN_DIR=$root/build/win/bin PYTHONDONTWRITEBYTECODE=1
exec python3 "$root/tools/soak.py" "$@"
