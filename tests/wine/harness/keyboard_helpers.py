"""Helpers of the keyboard and screen-reader tests: keys held down, a key's knock heard and
counted, and what the Windows-side accessibility probe reports."""
import json
import time

from . import bench as benchmod
from .counter_reading import wait_for_count
from .reliability_helpers import audio_mark, wait_sound, SOUND_PEAK

ACCESSIBILITY_PROBE = benchmod.WIN_DIR / "accessibility_probe.exe"

# MSAA roles and states as the probe prints them.
ROLE_CLIENT, ROLE_STATIC_TEXT, ROLE_PUSH_BUTTON = 10, 41, 43
STATE_FOCUSED, STATE_READONLY, STATE_FOCUSABLE = 0x4, 0x40, 0x100000


def accessibility(bench, command, window, *args):
    """The probe's JSON for "describe", "knock", "focus" or "gone" on the program's window;
    `args`: describe's four client points to hit-test (fish, counter, blank, outside)."""
    result = bench.wine(ACCESSIBILITY_PROBE, command, window["hwnd"], *args, timeout=60)
    lines = result.stdout.decode("utf-8", "replace").strip().splitlines()
    if not lines:
        raise benchmod.BenchError(f"accessibility probe printed nothing: {result.stderr[-500:]!r}")
    return json.loads(lines[-1])


def hold_key(bench, key, seconds):
    """Presses a key and keeps it down for `seconds` (the X server repeats it meanwhile)."""
    bench.xdotool("keydown", key)
    try:
        time.sleep(seconds)  # the length of the hold is what is tested, not a wait
    finally:
        bench.xdotool("keyup", key)


def knock_with_sound(case, key, grab, window, digits):
    """Presses a key and waits for the counter to show `digits` and for its sound."""
    mark = audio_mark(case.bench)
    case.bench.key(key)
    wait_for_count(case.bench, grab, window, digits)
    peak = wait_sound(case.bench, mark)
    case.assertGreater(peak, SOUND_PEAK, f"{key}: the knock's sound (peak {peak})")
