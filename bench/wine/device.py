"""The knock player and WASAPI device on the fake WASAPI of tests/win/sound_device_probe.cpp,
on the fake's clock with the file's costs charged as measured under Wine (opening 4.5 ms at
the median, 37 ms at worst; a seek 3 ms; the first piece 2 ms): for the engine's smallest
period (3 ms, IAudioClient3) and its default one (10 ms, the period the device asks for),
each with the median and the worst costs, the lowest queue the engine found at a tick while
more of the sound was to come, the ticks that found less than a period, and the real time
from a knock to its first sample in the fake's buffer, and the sound thread's longest step
(a knock or a pump, on the fake's clock) with the costly operations it did (the program's own path, without the
system's). Also the costs themselves, measured again here through the system's decoder on
a 5 s MP3 made with lame."""
import json
import shutil
import statistics
import subprocess

from harness import bench as benchmod

PROBE = benchmod.WIN_DIR / "sound_device_probe.exe"
RATE = 48000
CASES = (("3ms-period", "smallest", "median"), ("3ms-period-worst", "smallest", "worst"),
         ("default-period", "default", "median"), ("default-period-worst", "default", "worst"))


def _probe(bench, *args):
    result = bench.wine(PROBE, *args, timeout=120)
    lines = result.stdout.decode("utf-8", "replace").strip().splitlines()
    if result.returncode != 0 or not lines:
        raise benchmod.BenchError(f"sound_device_probe failed ({result.returncode}): "
                                  f"{result.stderr[-500:]!r}")
    return json.loads(lines[-1])


def _costs(bench):
    folder = bench.drive_c() / "DeviceCosts"
    folder.mkdir(exist_ok=True)
    try:
        wav, mp3 = folder / "tone.wav", folder / "five.mp3"
        subprocess.run(["sox", "-n", "-r", "48000", "-c", "2", str(wav), "synth", "5", "sine",
                        "440", "vol", "0.5"], check=True)
        subprocess.run(["lame", "--quiet", "-b", "128", str(wav), str(mp3)], check=True)
        return _probe(bench, "costs", f"C:\\{folder.name}\\five.mp3", "50")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def measure(bench):
    periods = []
    for case, period, costs in CASES:
        r = _probe(bench, case)
        frames = r["periods"][0] if period == "smallest" else RATE // 100
        periods.append({"period": period, "costs": costs, "periodMs": frames * 1000 / RATE,
                        "minDepthMs": (r["minDepth"] or 0) * 1000 / RATE,
                        "dryTicks": r["dryTicks"],
                        "longestStepMs": r["longestStepUs"] / 1000,
                        "longestStep": r["longestStep"],
                        "firstSampleUs": statistics.median(k["firstSampleUs"]
                                                           for k in r["knocks"]),
                        "knocks": len(r["knocks"])})
    return {"periods": periods, "costs": _costs(bench)}
