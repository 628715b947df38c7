"""Times later starts of the release's run-with-wine.sh in each of a few locales: from
starting the script to the program's window on the (virtual) display, with the prefix
already set up and its wineserver ended before each start, as when a user starts it
again. Prints each locale's first start (Wine takes its code page), the medians of the
later ones, and the setups the starts made after the prefix's first (none expected).

  python3 tools/launcher_starts.py [runs]   (default 7 a locale)"""
import statistics
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "wine"))
from harness.bench import Bench  # noqa: E402
from harness.launcher import LauncherHome, program_windows, unpacked_release  # noqa: E402

LOCALES = ["zh_CN.UTF-8", "ja_JP.UTF-8", "ru_RU.UTF-8", "C.UTF-8"]


def start_to_window(user, script, lang):
    started = time.monotonic()
    run = user.start(script, lang)
    user.bench.wait_until(lambda: program_windows(user.bench), timeout=300, interval=0.01,
                          what="the window")
    seconds = time.monotonic() - started
    run.kill()
    user.wait_idle(lang)
    return seconds


def main(runs):
    with Bench() as bench:
        user = LauncherHome(bench)
        try:
            script = unpacked_release(user.home / "download") / "run-with-wine.sh"
            figures = {}
            start_to_window(user, script, LOCALES[-1])  # the prefix's first start sets up
            setups = len(user.setups())
            for lang in LOCALES:
                # The first start in a locale, where Wine takes its code page, then later ones.
                first = start_to_window(user, script, lang)
                times = [start_to_window(user, script, lang) for _ in range(runs)]
                figures[lang] = (first, statistics.median(times), min(times), max(times),
                                 len(user.setups()) - setups)
            fastest = min(f[1] for f in figures.values())
            for lang, (first, median, low, high, setups) in figures.items():
                print(f"{lang:12} first {first * 1000:6.0f} ms, then median "
                      f"{median * 1000:6.0f} ms ({low * 1000:.0f}–{high * 1000:.0f}), "
                      f"{median / fastest:.2f}× the fastest; setups since the first start "
                      f"{setups}")
        finally:
            user.remove()


if __name__ == "__main__":
    main(int(sys.argv[1]) if len(sys.argv) > 1 else 7)
