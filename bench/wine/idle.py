"""Idle CPU: the program left alone, with and without the engine's change tracking, and
the bare window with a timer of the float timer's period (what Wine's ticks cost alone)."""
import time

from harness import bench as benchmod

from . import linux_process, programs

FLOAT_PERIOD_MS = 5


def _one(bench, seconds, exe, cls, *args, **env):
    programs.park_pointer(bench)
    popen = programs.launch(bench, exe, *args, **env)
    try:
        bench.wait_window(cls)
        programs.settle()
        server = linux_process.wineserver(bench.prefix)
        start = time.monotonic()
        cpu0 = linux_process.cpu_seconds(popen.pid)
        server0 = linux_process.cpu_seconds(server) if server else 0.0
        time.sleep(seconds)
        cpu1 = linux_process.cpu_seconds(popen.pid)
        server1 = linux_process.cpu_seconds(server) if server else 0.0
        wall = time.monotonic() - start
    finally:
        programs.stop(bench, popen, cls)
    return {"programPercent": 100 * (cpu1 - cpu0) / wall,
            "wineserverPercent": 100 * (server1 - server0) / wall, "seconds": wall}


def measure(bench, seconds):
    sandalby = (benchmod.EXE, benchmod.WINDOW_CLASS)
    return {"tracked": _one(bench, seconds, *sandalby),
            "fullRepaint": _one(bench, seconds, *sandalby, EXUI_FULL_REPAINT="1"),
            "bareTimer": _one(bench, seconds, programs.BARE, programs.BARE_CLASS, "timer",
                              str(FLOAT_PERIOD_MS))}
