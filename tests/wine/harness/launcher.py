"""The release's launcher (run-with-wine.sh) as a Linux user runs it: from the unpacked zip,
in a home of its own where it keeps Sandalby's prefix, under a chosen locale, on the
bench's display. Also the locales it is tried in, and the X windows it shows."""
import fcntl
import re
import runpy
import shutil
import subprocess
import sys
import tempfile
import types
import zipfile
from pathlib import Path

from . import bench as benchmod
from .layout import BLANK
from .program_case import ProgramCase

LOCALES_DIR = benchmod.WINE_DIR / "locales"
GENERATED_LOCALES = ("zh_CN", "ja_JP", "ru_RU")
SETUP_LOG = "sandalby-setup.log"
PREPARING = "Preparing Wine for Sandalby, about half a minute the first time…"
WAITING = "Waiting for Wine to be prepared by another start…"
CLIENT_96 = (346, 239)  # the window's client area at 96 dpi: its X window without a manager


def locale_path():
    """A LOCPATH folder with the UTF-8 locales the launcher is tried in, made by localedef
    the first time (a fresh machine has none generated)."""
    LOCALES_DIR.mkdir(parents=True, exist_ok=True)
    with open(LOCALES_DIR / ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        makers = [subprocess.Popen(["localedef", "-i", name, "-f", "UTF-8",
                                    str(LOCALES_DIR / f"{name}.UTF-8")],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                  for name in GENERATED_LOCALES
                  if not (LOCALES_DIR / f"{name}.UTF-8" / "LC_CTYPE").exists()]
        for maker in makers:
            maker.wait()
    for name in GENERATED_LOCALES:
        if not (LOCALES_DIR / f"{name}.UTF-8" / "LC_CTYPE").exists():
            raise benchmod.BenchError(f"localedef could not make {name}.UTF-8")
    return LOCALES_DIR


def release_tool():
    """tools/release.py as a module: the release's names come from it."""
    names = runpy.run_path(str(benchmod.ROOT / "tools" / "release.py"))
    return types.SimpleNamespace(**names)


RELEASE = release_tool()


def release_zip(folder):
    """Packs the release zip from the build into `folder`; returns its path."""
    folder = Path(folder)
    subprocess.run([sys.executable, str(benchmod.ROOT / "tools" / "release.py"),
                    str(benchmod.WIN_DIR), str(folder)], check=True, stdout=subprocess.DEVNULL)
    return folder / RELEASE.ZIP_NAME


def unpacked_release(folder, with_modes=True):
    """Packs the release zip from the build and unpacks it into `folder`, as a user does:
    with unzip, which keeps the launcher's execute bit, or else with Python's zipfile, which
    (like several desktop archive tools) drops every Unix mode. Returns the program folder."""
    folder = Path(folder)
    archive = release_zip(folder / "zip")
    if with_modes:
        subprocess.run(["unzip", "-q", str(archive), "-d", str(folder / "unpacked")],
                       check=True)
    else:
        with zipfile.ZipFile(archive) as z:
            z.extractall(folder / "unpacked")
    return folder / "unpacked" / RELEASE.NAME


class Run(benchmod.Program):
    """The launcher (or tools/run.sh) started once; what it printed goes to files, not
    pipes, since Wine's background processes would hold a pipe open."""

    def __init__(self, bench, popen, out, err):
        super().__init__(bench, popen)
        self.out, self.err = out, err

    def printed(self):
        return self.out.read_text(encoding="utf-8", errors="replace")

    def complained(self):
        """What it printed on its error output (Wine's and the program's own too)."""
        return self.err.read_text(encoding="utf-8", errors="replace")


class LauncherHome:
    """A user's home: the launcher keeps Sandalby's prefix in its data folder."""

    def __init__(self, bench, home=None):
        self.bench = bench
        self.home = Path(home or tempfile.mkdtemp(prefix="sandalby-home-"))
        self.prefix = self.home / ".local" / "share" / "sandalby" / "wine"
        self.starts = 0

    def env(self, lang):
        env = {k: v for k, v in self.bench.env().items()
               if not k.startswith(("WINE", "XDG_DATA", "LC_", "LANG"))}
        env.update(HOME=str(self.home), LANG=lang, LOCPATH=str(locale_path()))
        return env

    def wine_env(self, lang):
        return dict(self.env(lang), WINEPREFIX=str(self.prefix), WINEDEBUG="-all")

    def start(self, command, lang, cwd=None, env=None):
        """Runs `command` (a path, or a list of arguments) in the user's environment, with
        `env`'s entries set (None: unset)."""
        self.starts += 1
        out = self.home / f"start-{self.starts}.out"
        err = self.home / f"start-{self.starts}.err"
        full_env = self.env(lang)
        for name, value in (env or {}).items():
            if value is None:
                full_env.pop(name, None)
            else:
                full_env[name] = str(value)
        args = [str(part) for part in command] if isinstance(command, list) else [str(command)]
        with open(out, "wb") as printed, open(err, "wb") as complained:
            popen = subprocess.Popen(args, env=full_env, cwd=str(cwd or self.home),
                                     stdin=subprocess.DEVNULL, stdout=printed,
                                     stderr=complained)
        run = Run(self.bench, popen, out, err)
        self.bench.programs.append(run)
        return run

    def setups(self):
        """The setups the launcher has made in this home, one line each."""
        log = self.prefix / SETUP_LOG
        return log.read_text().splitlines() if log.exists() else []

    def wait_window(self, count=1, timeout=300):
        """The program's windows once `count` of them show (a first run sets up first)."""
        return self.bench.wait_until(
            lambda: (lambda found: found if len(found) >= count else None)(
                program_windows(self.bench)),
            timeout=timeout, interval=0.5, what=f"{count} Sandalby window(s)")

    def give_keyboard(self, client_origin):
        """Clicks a blank spot of the window whose client area starts there and gives its X
        window the keyboard (a desktop's window manager would; the bench's display has
        none, and the focus is lost with the window that held it)."""
        x, y = client_origin
        self.bench.click(x + BLANK[0], y + BLANK[1])
        under = subprocess.run(["xdotool", "getmouselocation", "--shell"], env=self.bench.env(),
                               capture_output=True, text=True, check=True).stdout
        window = dict(line.split("=", 1) for line in under.split())["WINDOW"]
        subprocess.run(["xdotool", "windowfocus", window], env=self.bench.env(), check=True)

    def end_on_escape(self, run, window):
        """Presses Escape in the program's window; returns the program's exit code."""
        self.give_keyboard(window["clientOrigin"])
        self.bench.key("Escape")
        return run.wait(timeout=30)

    def wait_idle(self, lang="C.UTF-8"):
        """Waits for the prefix's wineserver to end, so the registry is on disk."""
        subprocess.run(["wineserver", "-w"], env=self.wine_env(lang), timeout=120,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def remove(self):
        subprocess.run(["wineserver", "-k"], env=self.wine_env("C.UTF-8"),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.wait_idle()
        shutil.rmtree(self.home, ignore_errors=True)


_CHILD = re.compile(r'^\s*(0x[0-9a-f]+) (.*?): (\(.*?\))?\s*(\d+)x(\d+)\+(-?\d+)\+(-?\d+)')


def top_level_windows(bench):
    """The root window's mapped children on the bench's display: id, name, class and
    geometry. With no window manager, each is a Wine top-level window's client area
    (Wine leaves the frame to the manager), a popup menu, or Wine's virtual desktop."""
    out = subprocess.run(["xwininfo", "-root", "-children"], env=bench.env(),
                         capture_output=True, text=True, check=True).stdout
    found = []
    for line in out.splitlines():
        m = _CHILD.match(line)
        if not m:
            continue
        info = subprocess.run(["xwininfo", "-id", m[1]], env=bench.env(),
                              capture_output=True, text=True).stdout
        if "IsViewable" not in info:
            continue
        found.append({"id": m[1], "name": m[2], "class": (m[3] or "").lower(),
                      "size": (int(m[4]), int(m[5])), "origin": (int(m[6]), int(m[7]))})
    return found


def _as_window(x_window):
    """An X window in the shape the probe gives a Windows window: its client area's place."""
    (x, y), (w, h) = x_window["origin"], x_window["size"]
    return {"clientOrigin": [x, y], "client": [0, 0, w, h], "rect": [x, y, x + w, y + h]}


def program_windows(bench, popups=False):
    """Sandalby's main windows (by their size) on the display, or else its other windows
    (the popup menu), found from X alone: no Wine program of the test's runs in the
    user's prefix while the launcher may be setting it up."""
    return [_as_window(w) for w in top_level_windows(bench)
            if '"sandalby.exe"' in w["class"] and (w["size"] == CLIENT_96) != popups]


class LauncherCase(ProgramCase):
    """A test class whose cases share one user's home and the release unpacked in it."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.user = LauncherHome(cls.bench)
        cls.release = unpacked_release(cls.user.home / "download")

    @classmethod
    def tearDownClass(cls):
        cls.user.remove()
        super().tearDownClass()
