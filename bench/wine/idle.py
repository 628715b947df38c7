"""Idle CPU: the program left alone, with and without the engine's change tracking."""
import time

from harness import bench as benchmod

from . import linux_process, programs


def _one(bench, seconds, **env):
    programs.park_pointer(bench)
    popen = programs.launch(bench, benchmod.EXE, **env)
    try:
        bench.wait_window()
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
        programs.stop(bench, popen, benchmod.WINDOW_CLASS)
    return {"programPercent": 100 * (cpu1 - cpu0) / wall,
            "wineserverPercent": 100 * (server1 - server0) / wall, "seconds": wall}


def measure(bench, seconds):
    return {"tracked": _one(bench, seconds),
            "fullRepaint": _one(bench, seconds, EXUI_FULL_REPAINT="1")}
