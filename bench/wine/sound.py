"""Click-to-sound: clicks sent through one kept-open XTest connection (click_sender), the
sound timed by the recorder at the end of ALSA's pipe (tests/wine/harness/sound_capture.py).
The program, the reference player (the same decoder and device, no engine, no window work,
no thread) and the command-string path the program had before run alternately on one bench:
per run, the first knock 1 s after the window shows, then later knocks 0.6 s apart. After
the knocks each program is left at rest and its wake-ups and CPU (and wineserver's) are
counted, 5 s after the last sound. The program also runs with a one-hour MP3 as its sound.
Also the decode time of the knock file and of a 10-minute MP3."""
import contextlib
import statistics
import subprocess
import time
from pathlib import Path

from harness import bench as benchmod
from harness import sound_capture

from . import linux_process, programs

REFERENCE = programs.REFERENCE
REFERENCE_CLASS = programs.REFERENCE_CLASS
FISH_CENTRE = (205, 133)
HEARD_WITHIN_S = 3.0
REST_SETTLE_S = 5.0  # at rest is 5 s after the last sound


class Clicker:
    def __init__(self, bench, path):
        self.popen = subprocess.Popen([str(path)], env=bench.env(), stdin=subprocess.PIPE,
                                      stdout=subprocess.PIPE, text=True, bufsize=1)

    def click(self, x, y):
        self.popen.stdin.write(f"{x} {y}\n")
        self.popen.stdin.flush()
        return float(self.popen.stdout.readline())

    def close(self):
        self.popen.stdin.close()
        self.popen.wait(timeout=10)


def _wakeups_and_cpu(pid):
    switches = 0
    for task in Path(f"/proc/{pid}/task").iterdir():
        try:
            for line in (task / "status").read_text().splitlines():
                if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                    switches += int(line.split()[1])
        except OSError:
            pass
    return switches, linux_process.cpu_seconds(pid)


def _rest(bench, pid, seconds):
    server = linux_process.wineserver(bench.prefix)
    a, b = _wakeups_and_cpu(pid), _wakeups_and_cpu(server)
    start = time.monotonic()
    time.sleep(seconds)
    c, d = _wakeups_and_cpu(pid), _wakeups_and_cpu(server)
    wall = time.monotonic() - start
    return {"wakeupsPerS": (c[0] - a[0]) / wall, "cpuPercent": 100 * (c[1] - a[1]) / wall,
            "serverWakeupsPerS": (d[0] - b[0]) / wall,
            "serverCpuPercent": 100 * (d[1] - b[1]) / wall}


def _heard_after(bench, clicked):
    deadline = clicked + HEARD_WITHIN_S
    while time.monotonic() < deadline:
        later = [t for t in bench.onsets() if t >= clicked]
        if later:
            return (later[0] - clicked) * 1000
        time.sleep(0.005)
    return None


@contextlib.contextmanager
def playing(bench, exe, cls, point, args):
    """A player started (the pointer away) and given a second; its Popen and the screen
    point its clicks go to. Stopped after."""
    programs.park_pointer(bench)
    popen = programs.launch(bench, exe, *args)
    try:
        window = bench.wait_window(cls)
        x, y = window["clientOrigin"]
        time.sleep(1.0)
        yield popen, (x + point[0], y + point[1])
    finally:
        programs.stop(bench, popen, cls)


def knocks(bench, clicker, target, gaps):
    """A click, then one `gap` seconds after the one before for each gap: the click-to-onset
    milliseconds of each (nothing: not heard)."""
    times, clicked = [], None
    for gap in (0.0, *gaps):
        if clicked is not None:
            time.sleep(max(0.0, gap - (time.monotonic() - clicked)))
        clicked = clicker.click(*target)
        times.append(_heard_after(bench, clicked))
    return times


def _run(bench, clicker, exe, cls, point, args, later, gap, rest_seconds):
    with playing(bench, exe, cls, point, args) as (popen, target):
        times = knocks(bench, clicker, target, [gap] * later) if later >= 0 else []
        # A pointer left on the fish is polled by Wine for its leaving (~20 wake-ups a
        # second): at rest, the pointer is away.
        programs.park_pointer(bench)
        time.sleep(REST_SETTLE_S)
        rest = _rest(bench, popen.pid, rest_seconds)
    return {"first": times[0] if times else None, "later": times[1:], "rest": rest}


def _summary(runs):
    firsts = [r["first"] for r in runs if r["first"] is not None]
    later = [t for r in runs for t in r["later"] if t is not None]
    missed = sum(r["first"] is None for r in runs) + sum(t is None for r in runs
                                                         for t in r["later"])
    rest = {k: statistics.median(r["rest"][k] for r in runs) for k in runs[0]["rest"]}
    return {"firstMs": statistics.median(firsts) if firsts else None, "firstRuns": firsts,
            "laterMs": statistics.median(later) if later else None,
            "laterP90Ms": sorted(later)[int(0.9 * (len(later) - 1))] if later else None,
            "missed": missed, "rest": rest}


def _decode(bench, file, times):
    result = bench.wine(REFERENCE, "decode", file, times, cwd=Path(file).parent, timeout=300)
    import json
    lines = result.stdout.decode("utf-8", "replace").strip().splitlines()
    return json.loads(lines[-1]) if lines else None


def long_mp3(folder):
    """A 10-minute stereo MP3 (made once, kept in the bench's build folder)."""
    path = folder / "ten-minutes.mp3"
    if not path.exists():
        wav = folder / "ten-minutes.wav"
        subprocess.run(["sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", str(wav), "synth",
                        "600", "pinknoise", "vol", "0.3"], check=True)
        subprocess.run(["lame", "--quiet", "-b", "128", str(wav), str(path)], check=True)
        wav.unlink()
    return path


def hour_install(bench):
    """The program in a folder of its own with the one-hour MP3 as its sound."""
    folder = bench.drive_c() / "Hour"
    exe = bench.install(folder, with_sound=False)
    (folder / benchmod.SOUND.name).write_bytes(sound_capture.hour_long_mp3().read_bytes())
    return exe


def measure(bench, clicker_path, rounds=3, later=20, gap=0.6, rest_seconds=10):
    players = {
        "sandalby": (benchmod.EXE, benchmod.WINDOW_CLASS, FISH_CENTRE, ()),
        "sandalbyHour": (hour_install(bench), benchmod.WINDOW_CLASS, FISH_CENTRE, ()),
        "reference": (REFERENCE, REFERENCE_CLASS, (170, 110), ("waveout",)),
        "referenceKeptOpen": (REFERENCE, REFERENCE_CLASS, (170, 110), ("waveout-open",)),
        "wasapi": (REFERENCE, REFERENCE_CLASS, (170, 110), ("wasapi",)),
        "wasapiKeptOpen": (REFERENCE, REFERENCE_CLASS, (170, 110), ("wasapi-open",)),
        "commandString": (REFERENCE, REFERENCE_CLASS, (170, 110), ("mci",)),
    }
    runs = {name: [] for name in players}
    clicker = Clicker(bench, clicker_path)
    try:
        for _ in range(rounds):
            for name, (exe, cls, point, args) in players.items():
                runs[name].append(_run(bench, clicker, exe, cls, point, args, later, gap,
                                       rest_seconds))
    finally:
        clicker.close()
    out = {name: _summary(r) for name, r in runs.items()}
    # The program at rest without a knock: what its timers cost before any sound.
    exe, cls, point, args = players["sandalby"]
    out["sandalbyUnknocked"] = {"rest": _run(bench, None, exe, cls, point, args,
                                             -1, gap, rest_seconds)["rest"]}
    out["decodeKnock"] = _decode(bench, benchmod.SOUND, 20)
    folder = benchmod.ROOT / "build" / "bench"
    folder.mkdir(parents=True, exist_ok=True)
    out["decodeTenMinutes"] = _decode(bench, long_mp3(folder), 3)
    out["rounds"], out["later"] = rounds, later
    return out
