"""Runs Sandalby on a virtual display, knocks once on the fish and saves a screenshot."""
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "wine"))
from harness.bench import Bench  # noqa: E402


def main(out):
    with Bench() as bench:
        program = bench.start()
        window = bench.wait_window()
        x, y = window["clientOrigin"]
        time.sleep(0.5)
        bench.click(x + 205, y + 133)  # the fish's centre
        time.sleep(1.0)
        left, top, right, bottom = window["rect"]
        bench.screenshot().crop(left, top, right - left, bottom - top).save(out)
        bench.key("Escape")
        program.wait()


if __name__ == "__main__":
    main(sys.argv[1])
