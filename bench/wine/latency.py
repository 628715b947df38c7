"""Click-to-screen: real clicks on the fish, timed until the counter's pixels change."""
import json
import statistics
import subprocess

from harness import bench as benchmod

from . import programs

FISH_CENTRE = (205, 133)
COUNTER_BOX = (112, 168, 192, 24)


def measure(bench, poller, clicks, gap_ms=150):
    programs.park_pointer(bench)
    popen = programs.launch(bench, benchmod.EXE)
    try:
        window = bench.wait_window()
        x, y = window["clientOrigin"]
        fish = (x + FISH_CENTRE[0], y + FISH_CENTRE[1])
        # The first knock opens the sound device; the figure is about the knocks after it.
        bench.click(*fish)
        programs.settle(1.0)
        left, top, w, h = COUNTER_BOX
        result = subprocess.run(
            [str(poller), "clicks", *map(str, (*fish, x + left, y + top, w, h, clicks, gap_ms))],
            env=bench.env(), capture_output=True, text=True, check=True, timeout=300)
    finally:
        programs.stop(bench, popen, benchmod.WINDOW_CLASS)
    data = json.loads(result.stdout)
    times = sorted(data["latenciesMs"])
    if not times:
        raise benchmod.BenchError("no click changed the counter")
    return {"medianMs": statistics.median(times), "minMs": times[0], "maxMs": times[-1],
            "p90Ms": times[int(0.9 * (len(times) - 1))],
            "clicks": clicks, "missed": data["timeouts"], "getImageMs": data["getImageMs"]}
