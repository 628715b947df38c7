"""Sound without seams. Dropouts per minute of playing: whole plays of 1.5, 2 and 10 s
sweeps, WAV and MP3, at the first knock after start and at a later one, each checked by the
continuity check of the Wine tests (tests/wine/harness/continuity.py); a dropout is a
stretch of 20 ms windows that do not correlate with the source at the play's offset. And
cut-to-sound: a knock 0.3 to 1.6 s into a playing 2 s sound (a loud marker at its start, a
hum below the onset level after it, so each onset is the start again), timed from the
click to the recorder's onset, for the program and, alternately in the same run, for the
reference player that keeps waveOut open and cuts with waveOutReset, the whole sound
written behind it."""
import shutil
import statistics
import time

from harness import bench as benchmod
from harness import continuity as cont
from harness import sound_capture
from harness.reliability_helpers import knock

from . import programs
from .sound import Clicker, knocks, playing

FISH_CENTRE = (205, 133)
LENGTHS = (1.5, 2.0, 10.0)
CUT_GAPS = (0.3, 0.9, 1.6, 0.5, 1.2, 0.4, 1.4, 0.7, 1.0, 0.6)  # seconds after the last knock


def _install(bench, name, sound):
    """The program and the reference player in a folder of their own, `sound` as theirs."""
    folder = bench.drive_c() / name
    shutil.rmtree(folder, ignore_errors=True)
    exe = bench.install(folder, with_sound=False)
    shutil.copy2(programs.REFERENCE, folder / programs.REFERENCE.name)
    (folder / benchmod.SOUND.name).write_bytes(sound.read_bytes())
    return exe, folder / programs.REFERENCE.name


def dropouts(bench, work):
    plays = []
    for seconds in LENGTHS:
        wav = cont.sweep_wav(work / f"sweep{seconds}.wav", seconds)
        samples = cont.read_wav(wav)
        for kind, sound in (("WAV", wav), ("MP3", cont.mp3_of(wav, work / f"sweep{seconds}.mp3"))):
            exe, _ = _install(bench, "Seams", sound)
            popen = programs.launch(bench, exe)
            try:
                window = bench.wait_window()
                time.sleep(1.0)
                for which in ("first", "later"):
                    from_byte = cont.capture_bytes(bench)
                    knock(bench, window)
                    capture = cont.wait_play(bench, from_byte, samples, timeout=seconds + 15)
                    result = cont.check(capture, samples)
                    plays.append({"file": f"{seconds} s {kind}", "knock": which,
                                  "seconds": seconds, "dropouts": result.dropouts,
                                  "minCorrelation": result.min_correlation,
                                  "continuous": result.continuous})
            finally:
                programs.stop(bench, popen, benchmod.WINDOW_CLASS)
    out = {"plays": plays}
    for which in ("first", "later"):
        these = [p for p in plays if p["knock"] == which]
        minutes = sum(p["seconds"] for p in these) / 60
        out[which] = {"dropoutsPerMinute": sum(p["dropouts"] for p in these) / minutes,
                      "minutes": minutes, "plays": len(these),
                      "minCorrelation": min(p["minCorrelation"] for p in these)}
    return out


def _cuts(bench, clicker, exe, cls, point, args):
    with playing(bench, exe, cls, point, args) as (_, target):
        # The sound plays from the first knock; each knock after cuts it.
        return knocks(bench, clicker, target, CUT_GAPS)[1:]


def cut_latency(bench, clicker_path, work, rounds=3):
    marker = sound_capture.marker_file(work / "cut.wav", work, seconds=2.0)
    exe, reference = _install(bench, "Cuts", sound_capture.mp3(marker, work / "cut.mp3"))
    players = {
        "sandalby": (exe, benchmod.WINDOW_CLASS, FISH_CENTRE, ()),
        "referenceKeptOpen": (reference, programs.REFERENCE_CLASS, programs.REFERENCE_CLICK,
                              ("waveout-open",)),
    }
    times = {name: [] for name in players}
    clicker = Clicker(bench, clicker_path)
    try:
        for _ in range(rounds):
            for name, (path, cls, point, args) in players.items():
                times[name] += _cuts(bench, clicker, path, cls, point, args)
    finally:
        clicker.close()
    out = {}
    for name, values in times.items():
        heard = sorted(t for t in values if t is not None)
        out[name] = {"medianMs": statistics.median(heard) if heard else None,
                     "p90Ms": heard[int(0.9 * (len(heard) - 1))] if heard else None,
                     "cuts": len(values), "missed": sum(t is None for t in values)}
    return out


def measure(bench, clicker_path, rounds=3):
    work = benchmod.ROOT / "build" / "bench" / "seams"
    work.mkdir(parents=True, exist_ok=True)
    return {"dropouts": dropouts(bench, work),
            "cuts": cut_latency(bench, clicker_path, work, rounds),
            "pipes": sorted(set(bench.pipe_sizes()))}
