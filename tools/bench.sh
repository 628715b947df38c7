#!/usr/bin/env bash
# Builds, then measures Sandalby's performance: the native engine frame benchmark and the
# figures under Wine (idle CPU and wake-ups, knock cost, click-to-screen, click-to-sound,
# start-up, memory and size), ending with one markdown table of every figure beside its
# reference and goal. Takes about twelve minutes. Arguments go to bench/wine_bench.py (see
# its --help).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/build.sh"

out=$root/build/bench
mkdir -p "$out"
echo "== engine frame benchmark (native)"
"$root/build/native/bench/engine_bench" --benchmark_out="$out/engine.json" \
  --benchmark_out_format=json --benchmark_color=false

# The bench's own Wine slot (prefix clone, display, wineserver), apart from the tests'.
export SANDALBY_WINE_SLOT=${SANDALBY_WINE_SLOT:-30}
echo "== figures under Wine"
PYTHONDONTWRITEBYTECODE=1 python3 "$root/bench/wine_bench.py" --engine-json "$out/engine.json" \
  --json "$out/figures.json" "$@" | tee "$out/table.md"
