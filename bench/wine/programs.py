"""Starting and stopping the programs under measurement on a bench."""
import subprocess
import time

from harness import bench as benchmod

BARE = benchmod.WIN_DIR / "bare_window.exe"
BARE_CLASS = "SandalbyBareWindow"
BARE_PROGRAM = benchmod.WIN_DIR / "bare_program.exe"
BARE_PROGRAM_CLASS = "SandalbyBareProgram"
KNOCK_BENCH = benchmod.WIN_DIR / "knock_bench.exe"
STARTUP_BENCH = benchmod.WIN_DIR / "startup_bench.exe"
REFERENCE = benchmod.WIN_DIR / "reference_player.exe"
REFERENCE_CLASS = "SandalbyReferencePlayer"
REFERENCE_CLICK = (170, 110)  # any left click in its client area plays the sound


def launch(bench, exe, *args, **env):
    """Starts a Windows program with extra environment; the Popen's PID is the Linux
    process of the Windows program itself (wine execs into it)."""
    return subprocess.Popen(["wine", str(exe), *args], env=bench.env(**env), cwd=str(exe.parent),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            stdin=subprocess.DEVNULL)


def stop(bench, popen, cls):
    """Ends the program and waits until its window is gone, so the next run starts clean."""
    if popen.poll() is None:
        popen.kill()
        popen.wait()
    bench.wait_until(lambda: not bench.windows(cls), timeout=10, interval=0.1,
                     what=f"{cls} to close")


def park_pointer(bench):
    """Puts the pointer in a corner, away from every window."""
    bench.move(1, 1)


def settle(seconds=1.0):
    time.sleep(seconds)
