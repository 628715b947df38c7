"""Knock cost from knock_bench.exe: the shipped knock and the two ways of driving the sound."""
import json

from harness import bench as benchmod

from . import programs


def measure(bench, knocks):
    result = bench.wine(programs.KNOCK_BENCH, knocks, cwd=programs.KNOCK_BENCH.parent,
                        timeout=300)
    lines = result.stdout.decode("utf-8", "replace").strip().splitlines()
    if result.returncode != 0 or not lines:
        raise benchmod.BenchError(f"knock_bench failed ({result.returncode}): "
                                  f"{result.stderr[-500:]!r}")
    return json.loads(lines[-1])
