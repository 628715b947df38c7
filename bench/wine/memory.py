"""Memory after start and after many knocks, against the bare window; sizes on disk."""
from harness import bench as benchmod

from . import linux_process, programs

FISH_CENTRE = (205, 133)


def _snapshot(bench, popen, cls):
    window = bench.windows(cls)[0]
    linux = linux_process.memory_bytes(popen.pid)
    wine = bench.probe("process", window["pid"])
    return {"resident": linux["resident"], "private": linux["private"],
            "workingSet": wine.get("workingSet", 0)}


def measure(bench, knocks):
    programs.park_pointer(bench)
    popen = programs.launch(bench, benchmod.EXE)
    try:
        window = bench.wait_window()
        programs.settle()
        started = _snapshot(bench, popen, benchmod.WINDOW_CLASS)
        x, y = window["clientOrigin"]
        bench.move(x + FISH_CENTRE[0], y + FISH_CENTRE[1])
        # The first knock loads Wine's whole sound stack; apart, it shows what the rest add.
        bench.xdotool("click", 1)
        programs.settle()
        first = _snapshot(bench, popen, benchmod.WINDOW_CLASS)
        bench.xdotool("click", "--repeat", knocks - 1, "--delay", 8, 1)
        programs.settle()
        knocked = _snapshot(bench, popen, benchmod.WINDOW_CLASS)
    finally:
        programs.stop(bench, popen, benchmod.WINDOW_CLASS)
    programs.park_pointer(bench)
    popen = programs.launch(bench, programs.BARE)
    try:
        bench.wait_window(programs.BARE_CLASS)
        programs.settle()
        bare = _snapshot(bench, popen, programs.BARE_CLASS)
    finally:
        programs.stop(bench, popen, programs.BARE_CLASS)
    return {"started": started, "first": first, "knocked": knocked, "bare": bare,
            "knocks": knocks, "exeBytes": benchmod.EXE.stat().st_size, "engineBytes": benchmod.ENGINE.stat().st_size}
