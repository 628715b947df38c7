"""Memory of the program against the bare program doing the same platform work
(bench/win/bare_program.cpp), at 96 and at 192 dpi: after start, at rest after one knock and
after many knocks, the program and the bare program taking turns, medians of the rounds;
the bare window after start as the floor of an empty window; sizes on disk."""
import statistics

from harness import bench as benchmod

from . import linux_process, programs

FISH_CENTRE = (205, 133)  # in the form's 96-dpi units
DPIS = (96, 192)
ROUNDS = 3
# The sound stack's threads and buffers come and go while it plays; the device is closed
# once the sound has ended. "At rest" is this long after the last knock.
AT_REST_S = 3.0


def _snapshot(bench, popen, cls):
    window = bench.windows(cls)[0]
    linux = linux_process.memory_bytes(popen.pid)
    wine = bench.probe("process", window["pid"])
    return {"resident": linux["resident"], "private": linux["private"],
            "workingSet": wine.get("workingSet", 0)}


def _bare(bench):
    programs.park_pointer(bench)
    popen = programs.launch(bench, programs.BARE)
    try:
        bench.wait_window(programs.BARE_CLASS)
        programs.settle(1.0)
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
        programs.settle(AT_REST_S)
        played = _snapshot(bench, popen, programs.REFERENCE_CLASS)
    finally:
        programs.stop(bench, popen, programs.REFERENCE_CLASS)
    return {"started": started, "played": played}


def _run(bench, exe, cls, steps, dpi=96):
    """Snapshots of a program after start and after each step: (name, knock), where
    knock(bench) clicks the fish (the pointer is on it) and waits for the sound to settle."""
    programs.park_pointer(bench)
    popen = programs.launch(bench, exe)
    try:
        window = bench.wait_window(cls)
        programs.settle()
        snapshots = {"started": _snapshot(bench, popen, cls)}
        x, y = window["clientOrigin"]
        bench.move(x + round(FISH_CENTRE[0] * dpi / 96), y + round(FISH_CENTRE[1] * dpi / 96))
        for name, knock in steps:
            knock(bench)
            snapshots[name] = _snapshot(bench, popen, cls)
    finally:
        programs.stop(bench, popen, cls)
    return snapshots


def _knocks(times, delay_ms, settle_s):
    def knock(bench):
        if times == 1:
            bench.xdotool("click", 1)
        else:
            bench.xdotool("click", "--repeat", times, "--delay", delay_ms, 1)
        programs.settle(settle_s)
    return knock


def _median(runs):
    """Per snapshot and figure, the median over the runs, with the runs' spread."""
    out = {}
    for when in runs[0]:
        out[when] = {}
        for key in runs[0][when]:
            values = [run[when][key] for run in runs]
            out[when][key] = statistics.median(values)
            out[when][key + "Spread"] = max(values) - min(values)
    return out


def _at_dpi(bench, dpi, knocks, rounds):
    bench.configure(dpi=dpi)
    # The first knock loads Wine's whole sound stack; apart, it shows what the rest add.
    steps = [("first", _knocks(1, 0, AT_REST_S)),
             ("knocked", _knocks(knocks - 1, 8, AT_REST_S))]
    ours, bare_program, bare = [], [], []
    for _ in range(rounds):  # in turns, so a machine that changes speed meets both alike
        ours.append(_run(bench, benchmod.EXE, benchmod.WINDOW_CLASS, steps, dpi))
        bare_program.append(_run(bench, programs.BARE_PROGRAM, programs.BARE_PROGRAM_CLASS,
                                 steps, dpi))
        bare.append({"started": _bare(bench)})
    return {"ours": _median(ours), "bareProgram": _median(bare_program),
            "bare": _median(bare)["started"], "rounds": rounds}


def measure(bench, knocks, hour_exe=None, rounds=ROUNDS):
    by_dpi = {str(dpi): _at_dpi(bench, dpi, knocks, rounds) for dpi in DPIS}
    bench.configure(dpi=96)
    # A one-hour MP3 as the sound: three knocks, each heard for a second.
    hour = None
    if hour_exe:
        hour = _run(bench, hour_exe, benchmod.WINDOW_CLASS, [("knocked", _knocks(3, 1000, 1.0))])
        hour["knocks"] = 3
    reference = _reference_player(bench)
    return {"byDpi": by_dpi, "hour": hour, "reference": reference, "knocks": knocks,
            "exeBytes": benchmod.EXE.stat().st_size,
            "engineBytes": benchmod.ENGINE.stat().st_size}
