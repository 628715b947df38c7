"""Idle CPU and wake-ups: the program left alone right after start and a few seconds after
three knocks, against the bare window at rest (and after it has played the sound, which
brings up Wine's sound stack as the knocks do); also the program with the engine's change
tracking off, and the bare window with an empty timer of the float timer's period (what
Wine's ticks cost alone)."""
import time

from harness import bench as benchmod

from . import linux_process, programs

FLOAT_PERIOD_MS = 5
FISH_CENTRE = (205, 133)
KNOCKS = 3
AFTER_KNOCKS_S = 5


def _sample(popen, server):
    return (time.monotonic(), linux_process.cpu_seconds(popen.pid),
            linux_process.cpu_seconds(server) if server else 0.0,
            linux_process.voluntary_switches(popen.pid))


def _one(bench, seconds, exe, cls, *args, knocks=0, settle=1.0, **env):
    programs.park_pointer(bench)
    popen = programs.launch(bench, exe, *args, **env)
    try:
        window = bench.wait_window(cls)
        if knocks:
            x, y = window["clientOrigin"]
            bench.move(x + FISH_CENTRE[0], y + FISH_CENTRE[1])
            bench.xdotool("click", "--repeat", knocks, "--delay", 300, 1)
            programs.park_pointer(bench)
        programs.settle(settle)
        server = linux_process.wineserver(bench.prefix)
        t0, cpu0, server0, woken0 = _sample(popen, server)
        time.sleep(seconds)
        t1, cpu1, server1, woken1 = _sample(popen, server)
    finally:
        programs.stop(bench, popen, cls)
    wall = t1 - t0
    return {"programPercent": 100 * (cpu1 - cpu0) / wall,
            "wineserverPercent": 100 * (server1 - server0) / wall,
            "wakeupsPerSecond": (woken1 - woken0) / wall, "seconds": wall}


def measure(bench, seconds):
    sandalby = (benchmod.EXE, benchmod.WINDOW_CLASS)
    bare = (programs.BARE, programs.BARE_CLASS)
    return {"tracked": _one(bench, seconds, *sandalby),
            "knocked": _one(bench, seconds, *sandalby, knocks=KNOCKS, settle=AFTER_KNOCKS_S),
            "bare": _one(bench, seconds, *bare),
            "bareSound": _one(bench, seconds, *bare, "play", benchmod.SOUND.name,
                              settle=AFTER_KNOCKS_S),
            "fullRepaint": _one(bench, seconds, *sandalby, EXUI_FULL_REPAINT="1"),
            "bareTimer": _one(bench, seconds, *bare, "timer", str(FLOAT_PERIOD_MS))}
