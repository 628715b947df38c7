"""X's side of the windows on a bench with a window manager: which X window has the
keyboard focus, the program's own X window, and another client's window that takes the
focus away and gives it back."""
import subprocess

from . import bench as benchmod

PROGRAM_X_CLASS = "sandalby.exe"  # the WM_CLASS Wine gives the program's windows
OTHER_X_CLASS = "Xmessage"


def _xdotool(bench, *args):
    result = subprocess.run(["xdotool", *map(str, args)], env=bench.env(),
                            capture_output=True, text=True)
    return result.stdout.split() if result.returncode == 0 else []


def x_focus(bench):
    """The X window that has the keyboard focus (openbox's own window when no client has
    it), or None when xdotool cannot tell."""
    found = _xdotool(bench, "getwindowfocus")
    return int(found[0]) if found else None


def visible_x_windows(bench, cls):
    return [int(w) for w in _xdotool(bench, "search", "--onlyvisible", "--class", cls)]


def program_x_window(bench, timeout=10):
    """The program's mapped X window (its hidden owner and helper windows are unmapped)."""
    found = bench.wait_until(lambda: visible_x_windows(bench, PROGRAM_X_CLASS), timeout=timeout,
                             what="the program's X window mapped")
    if len(found) != 1:
        raise benchmod.BenchError(f"{len(found)} mapped X windows of the program: {found}")
    return found[0]


def x_window_states(bench, window):
    """The _NET_WM_STATE atoms of an X window, by name (what a taskbar reads)."""
    out = subprocess.run(["xprop", "-id", str(window), "_NET_WM_STATE"], env=bench.env(),
                         capture_output=True, text=True, check=True).stdout
    return {name.strip() for name in out.partition("=")[2].split(",") if name.strip()}


def wait_x_focus(bench, window, what, timeout=20):
    try:
        bench.wait_until(lambda: x_focus(bench) == window, timeout=timeout, what=what)
    except benchmod.BenchError:
        raise benchmod.BenchError(f"{what}: X's keyboard focus is on {x_focus(bench)}, not on "
                                  f"{window}, after {timeout} s")


class OtherWindow:
    """Another client's window (xmessage) that has the keyboard focus while it is open.
    Use as a context manager; close() ends it, and the manager gives the focus on."""

    def __init__(self, bench):
        self.bench = bench
        self.process = subprocess.Popen(["xmessage", "-center", "another window"],
                                        env=bench.env(), stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        try:
            self.window = bench.wait_until(lambda: visible_x_windows(bench, OTHER_X_CLASS),
                                           timeout=10, what="the other window mapped")[0]
            # As a pager or taskbar asks it, for the user: the manager focuses it.
            bench.xdotool("windowactivate", self.window)
            wait_x_focus(bench, self.window, "the other window focused")
        except BaseException:
            self.close()  # not left with the focus for the cases after this one
            raise

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait()
