"""The knock player and WASAPI device on the fake WASAPI of tests/win/sound_device_probe.cpp
at a 3 ms engine period (IAudioClient3), on the fake's clock with decoding costing what it
costs a slow machine: the lowest queue the engine found at a tick while more of the sound
was to come, the ticks that found less than a period, and the real time from a knock to its
first sample in the fake's buffer (the program's own path, without the system's)."""
import json
import statistics

from harness import bench as benchmod

PROBE = benchmod.WIN_DIR / "sound_device_probe.exe"
RATE = 48000


def measure(bench):
    result = bench.wine(PROBE, "3ms-period", timeout=120)
    lines = result.stdout.decode("utf-8", "replace").strip().splitlines()
    if result.returncode != 0 or not lines:
        raise benchmod.BenchError(f"sound_device_probe failed ({result.returncode}): "
                                  f"{result.stderr[-500:]!r}")
    r = json.loads(lines[-1])
    period = r["periods"][0]
    return {"periodMs": period * 1000 / RATE, "minDepthMs": (r["minDepth"] or 0) * 1000 / RATE,
            "dryTicks": r["dryTicks"],
            "firstSampleUs": statistics.median(k["firstSampleUs"] for k in r["knocks"]),
            "knocks": len(r["knocks"])}
