"""Start-up: from launching wine to the first painted frame on the X screen, against the
bare window drawing the counter's text in its first frame (the fair reference: the
platform's work of any program showing the counter) and, for reading, the empty bare
window; timed by the X11 poller (the same monotonic clock as ours), all three alternating.
Then where the time goes, step by step, from startup_bench.exe."""
import json
import statistics
import subprocess
import time

from harness import bench as benchmod

from . import programs

FISH_CENTRE = (205, 133)
TOLERANCE = 4


def _calibrate(bench, exe, cls, *args):
    """Where the fish centre lands on the screen, and the colour each program paints
    there once it has started."""
    popen = programs.launch(bench, exe, *args)
    try:
        window = bench.wait_window(cls)
        programs.settle()
        shot = bench.client_shot(window)
        x, y = window["clientOrigin"]
        point = (x + FISH_CENTRE[0], y + FISH_CENTRE[1])
        return point, shot.pixel(*FISH_CENTRE), shot.pixel(5, 5)
    finally:
        programs.stop(bench, popen, cls)


def _time_one(bench, poller, exe, cls, point, colour, *args):
    watch = subprocess.Popen(
        [str(poller), "wait-colour", *map(str, (*point, *colour, TOLERANCE, 20000))],
        env=bench.env(), stdout=subprocess.PIPE, text=True)
    popen = None
    try:
        if watch.stdout.readline().strip() != "ready":
            raise benchmod.BenchError("screen_poll did not start")
        start = time.monotonic()
        popen = programs.launch(bench, exe, *args)
        result = json.loads(watch.stdout.readline())
        if "matchedAt" not in result:
            raise benchmod.BenchError(f"{exe.name} never painted {colour} at {point}")
        return (result["matchedAt"] - start) * 1000
    finally:
        watch.wait()
        if popen:
            programs.stop(bench, popen, cls)


STEPS = ("beforeMain", "engineLoad", "screen", "prepare", "window", "controls", "firstFrame")
APART = ("fishPicture", "stickPicture", "firstText")
FAIR_STEPS = ("beforeMain", "screen", "window", "firstFrame")


def _steps(bench, runs):
    """Medians of each step of start-up, and of the parts timed alone; then the same steps
    of the fair reference (under "fair") and of the fair reference with its window made as
    the program's is, owned by a hidden window and with the icons (under "owned")."""
    def run(exe, *args):
        result = bench.wine(exe, *args, cwd=exe.parent)
        lines = result.stdout.decode("utf-8", "replace").strip().splitlines()
        if result.returncode != 0 or not lines:
            raise benchmod.BenchError(f"{exe.name} {args} failed ({result.returncode})")
        return json.loads(lines[-1])

    samples, fair, owned = [], [], []
    for _ in range(runs):
        steps = programs.STARTUP_BENCH
        samples.append({**run(steps), **run(steps, "pictures"), **run(steps, "text")})
        fair.append(run(programs.BARE, "steps"))
        owned.append(run(programs.BARE, "owned-steps"))
    medians = {k: statistics.median(s[k] for s in samples) for k in (*STEPS, *APART)}
    medians["fair"] = {k: statistics.median(s[k] for s in fair) for k in FAIR_STEPS}
    medians["owned"] = {k: statistics.median(s[k] for s in owned) for k in FAIR_STEPS}
    return medians


def measure(bench, poller, runs):
    programs.park_pointer(bench)
    point, fish, background = _calibrate(bench, benchmod.EXE, benchmod.WINDOW_CLASS)
    bare_point, face, _ = _calibrate(bench, programs.BARE, programs.BARE_CLASS)
    fair_point, fair_face, _ = _calibrate(bench, programs.BARE, programs.BARE_CLASS, "text")
    for name, other in (("bare window", bare_point), ("bare window with the text", fair_point)):
        if other != point:
            raise benchmod.BenchError(f"the {name} sits elsewhere: {other} vs {point}")
    if max(abs(a - b) for a, b in zip(fish, background)) <= TOLERANCE:
        raise benchmod.BenchError(f"the fish centre {fish} looks like the background")
    ours, fair, bare = [], [], []
    for _ in range(runs):  # alternating, so drifts of the machine hit all alike
        ours.append(_time_one(bench, poller, benchmod.EXE, benchmod.WINDOW_CLASS, point, fish))
        fair.append(_time_one(bench, poller, programs.BARE, programs.BARE_CLASS, point,
                              fair_face, "text"))
        bare.append(_time_one(bench, poller, programs.BARE, programs.BARE_CLASS, point, face))
    return {"sandalbyMs": statistics.median(ours), "fairMs": statistics.median(fair),
            "bareMs": statistics.median(bare), "sandalbyRuns": ours, "fairRuns": fair,
            "bareRuns": bare, "steps": _steps(bench, 5)}
