"""Memory after start and after many knocks, against the bare window; sizes on disk."""
from harness import bench as benchmod

from . import linux_process, programs

FISH_CENTRE = (205, 133)
SOUND_SETTLE_S = 2.5  # the sound stack's threads and buffers come and go while it plays


def _snapshot(bench, popen, cls):
    window = bench.windows(cls)[0]
    linux = linux_process.memory_bytes(popen.pid)
    wine = bench.probe("process", window["pid"])
    return {"resident": linux["resident"], "private": linux["private"],
            "workingSet": wine.get("workingSet", 0)}


def _bare(bench, *args):
    programs.park_pointer(bench)
    popen = programs.launch(bench, programs.BARE, *args)
    try:
        bench.wait_window(programs.BARE_CLASS)
        programs.settle(SOUND_SETTLE_S if args else 1.0)
        return _snapshot(bench, popen, programs.BARE_CLASS)
    finally:
        programs.stop(bench, popen, programs.BARE_CLASS)


def _reference_player(bench):
    """A bare window that plays the knock's sound as the program does (the same decoder and
    device, no engine): what the sound alone costs, after start and after one knock."""
    programs.park_pointer(bench)
    popen = programs.launch(bench, programs.REFERENCE, "waveout")
    try:
        window = bench.wait_window(programs.REFERENCE_CLASS)
        programs.settle()
        started = _snapshot(bench, popen, programs.REFERENCE_CLASS)
        x, y = window["clientOrigin"]
        bench.move(x + programs.REFERENCE_CLICK[0], y + programs.REFERENCE_CLICK[1])
        bench.xdotool("click", 1)
        programs.settle(SOUND_SETTLE_S)
        played = _snapshot(bench, popen, programs.REFERENCE_CLASS)
    finally:
        programs.stop(bench, popen, programs.REFERENCE_CLASS)
    return {"started": started, "played": played}


def _program(bench, exe, steps):
    """Snapshots of the program after start and after each step: (name, knock), where
    knock(bench) clicks the fish (the pointer is on it) and waits for the sound to settle."""
    programs.park_pointer(bench)
    popen = programs.launch(bench, exe)
    try:
        window = bench.wait_window()
        programs.settle()
        snapshots = {"started": _snapshot(bench, popen, benchmod.WINDOW_CLASS)}
        x, y = window["clientOrigin"]
        bench.move(x + FISH_CENTRE[0], y + FISH_CENTRE[1])
        for name, knock in steps:
            knock(bench)
            snapshots[name] = _snapshot(bench, popen, benchmod.WINDOW_CLASS)
    finally:
        programs.stop(bench, popen, benchmod.WINDOW_CLASS)
    return snapshots


def _knocks(times, delay_ms, settle_s):
    def knock(bench):
        if times == 1:
            bench.xdotool("click", 1)
        else:
            bench.xdotool("click", "--repeat", times, "--delay", delay_ms, 1)
        programs.settle(settle_s)
    return knock


def measure(bench, knocks, hour_exe=None):
    # The first knock loads Wine's whole sound stack; apart, it shows what the rest add.
    ours = _program(bench, benchmod.EXE, [("first", _knocks(1, 0, SOUND_SETTLE_S)),
                                          ("knocked", _knocks(knocks - 1, 8, SOUND_SETTLE_S))])
    started, first, knocked = ours["started"], ours["first"], ours["knocked"]
    # A one-hour MP3 as the sound: three knocks, each heard for a second.
    hour = None
    if hour_exe:
        hour = _program(bench, hour_exe, [("knocked", _knocks(3, 1000, 1.0))])
        hour["knocks"] = 3
    bare = _bare(bench)
    bare_sound = _bare(bench, "play", benchmod.SOUND.name)
    reference = _reference_player(bench)
    return {"started": started, "first": first, "knocked": knocked, "bare": bare, "hour": hour,
            "bareSound": bare_sound, "reference": reference, "knocks": knocks,
            "exeBytes": benchmod.EXE.stat().st_size,
            "engineBytes": benchmod.ENGINE.stat().st_size}
