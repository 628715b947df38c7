#!/usr/bin/env python3
"""The long soak, outside the normal tests: real clicks on the fish, then auto merit,
sampling the program's memory and objects; prints the samples and each measure's drift
after warm-up. Runs on a Wine slot of its own (--slot, default 40)."""
import argparse
import os
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "wine"))

from harness.reliability_helpers import (FLAT_MEASURES, DigitReader, QuietBench,  # noqa: E402
                                         drift, soak)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--clicks", type=int, default=10000)
    parser.add_argument("--minutes", type=float, default=30)
    parser.add_argument("--every", type=float, default=30, help="seconds between samples")
    parser.add_argument("--slot", type=int, default=40)
    args = parser.parse_args()
    os.environ["SANDALBY_WINE_SLOT"] = str(args.slot)

    with QuietBench() as bench:
        program = bench.start()
        window = bench.wait_window()
        reader = DigitReader()
        reader.learn(bench, window)
        started = time.monotonic()
        samples = soak(bench, program, window, args.clicks, args.minutes * 60, args.every,
                       batch=500)
        shown = reader.read(bench.client_shot(window).crop(112, 168, 192, 24))
        print(f"\n{args.clicks} clicks and {args.minutes} min of auto merit in "
              f"{time.monotonic() - started:.0f} s; the counter shows {shown} "
              f"(10 learning + 500 warm-up knocks + {args.clicks} clicks + about {int(args.minutes * 60)} "
              "auto knocks)")
        print("\nDrift from the baseline (after warm-up) to the end:")
        failed = False
        for key, d in drift(samples).items():
            flat = d["min"] == d["max"]
            print(f"  {key:10} first {d['first']:>10}  last {d['last']:>10}  "
                  f"change {d['change']:>+9}  range {d['min']}..{d['max']}")
            failed |= key in FLAT_MEASURES and not flat
        print("  (gdi, user and handles: Wine 8 answers GetGuiResources and "
              "GetProcessHandleCount with 0)")
        program.kill()
        return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
