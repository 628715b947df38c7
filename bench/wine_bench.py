#!/usr/bin/env python3
"""Sandalby's performance figures under Wine, printed as one markdown table beside their
references and goals. Figures are for reading: nothing here passes or fails.

Runs on one Wine bench (its own Xvfb and wineserver, kept for the whole run so every
program pays the same). The slot comes from SANDALBY_WINE_SLOT.
"""
import argparse
import json
import sys
from pathlib import Path

sys.dont_write_bytecode = True
ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "wine"))
sys.path.insert(0, str(ROOT / "bench"))

from harness import bench as benchmod  # noqa: E402
from harness import sound_capture  # noqa: E402
from wine import device, engine, idle, knock, latency, machine, memory, seams, sound, startup, table  # noqa: E402

NATIVE = ROOT / "build" / "native"
FIGURES = ("idle", "knock", "latency", "sound", "seams", "device", "startup", "memory", "engine")


def arguments():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--only", nargs="*", choices=FIGURES, default=list(FIGURES),
                   help="measure only these figures")
    p.add_argument("--idle-seconds", type=float, default=30)
    p.add_argument("--clicks", type=int, default=50, help="click-to-screen samples")
    p.add_argument("--startup-runs", type=int, default=9)
    p.add_argument("--knocks", type=int, default=1000, help="knocks before the memory figure")
    p.add_argument("--memory-rounds", type=int, default=3,
                   help="memory runs per program and DPI, the program and the references in turns")
    p.add_argument("--engine-json", type=Path,
                   help="engine_bench's --benchmark_out file (otherwise it is run here)")
    p.add_argument("--poller", type=Path, default=NATIVE / "bench" / "x11" / "screen_poll")
    p.add_argument("--clicker", type=Path, default=NATIVE / "bench" / "x11" / "click_sender")
    p.add_argument("--sound-rounds", type=int, default=3, help="click-to-sound runs per player")
    p.add_argument("--engine-bench", type=Path, default=NATIVE / "bench" / "engine_bench")
    p.add_argument("--json", type=Path, help="also write every raw figure here")
    return p.parse_args()


def step(name):
    print(f"measuring: {name}", file=sys.stderr, flush=True)


def main():
    args = arguments()
    if {"latency", "startup"} & set(args.only) and not args.poller.exists():
        sys.exit(f"{args.poller} is missing: it builds with libx11-dev and libxtst-dev")
    results = {}
    # The sound goes through the recorder, which times its onsets for the click-to-sound rows.
    with sound_capture.RecorderBench() as bench:
        if "idle" in args.only:
            step(f"idle CPU and wake-ups, 6 x {args.idle_seconds:.0f} s")
            results["idle"] = idle.measure(bench, args.idle_seconds)
        if "knock" in args.only:
            step("knock cost")
            results["knock"] = knock.measure(bench, 200)
        if "latency" in args.only:
            step("click-to-screen")
            results["latency"] = latency.measure(bench, args.poller, args.clicks)
        if "sound" in args.only:
            step(f"click-to-sound, {args.sound_rounds} runs per player")
            results["sound"] = sound.measure(bench, args.clicker, args.sound_rounds)
        if "seams" in args.only:
            step("dropouts and cut-to-sound")
            results["seams"] = seams.measure(bench, args.clicker, args.sound_rounds)
        if "device" in args.only:
            step("the sound device at its smallest and default periods, on a fake WASAPI")
            results["device"] = device.measure(bench)
        if "startup" in args.only:
            step("start-up")
            results["startup"] = startup.measure(bench, args.poller, args.startup_runs)
        if "memory" in args.only:
            step("memory")
            results["memory"] = memory.measure(bench, args.knocks, sound.hour_install(bench),
                                               args.memory_rounds)
    if "engine" in args.only:
        step("engine frame")
        results["engine"] = (engine.read(args.engine_json) if args.engine_json
                             else engine.run(args.engine_bench))
    described = machine.describe()
    if args.json:
        args.json.write_text(json.dumps({"machine": described, **results}, indent=1))
    print(table.markdown(described, results))


if __name__ == "__main__":
    main()
