"""The release's launcher (run-with-wine.sh) as a Linux user runs it: from the unpacked zip,
in a home of its own where it keeps Sandalby's prefix, under a chosen locale, on the
bench's display. Also the locales it is tried in, and the X windows it shows."""
import fcntl
import os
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


# A desktop notifier or dialog program as the launcher calls it: each call a line in the
# file SANDALBY_NOTIFIED names, its arguments by tabs.
NOTIFIER = """#!/bin/sh
IFS='	'
printf '%s\n' "$*" >> "$SANDALBY_NOTIFIED"
"""


def stand_in_desktop(folder, program="notify-send"):
    """A folder holding a stand-in for the desktop's `program` (NOTIFIER), to put first on
    the PATH."""
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    (folder / program).write_text(NOTIFIER)
    (folder / program).chmod(0o755)
    return folder


class LauncherHome:
    """A user's home: the launcher keeps Sandalby's prefix in its data folder. Its desktop
    has a stand-in notify-send, first on the PATH, that keeps what it was asked to show."""

    def __init__(self, bench, home=None):
        self.bench = bench
        self.home = Path(home or tempfile.mkdtemp(prefix="sandalby-home-"))
        self.prefix = self.home / ".local" / "share" / "sandalby" / "wine"
        self.starts = 0
        self.desktop_bin = stand_in_desktop(self.home / "desktop-bin")
        self.notified_file = self.home / "notified.txt"

    def notified(self, file=None):
        """What the desktop was asked to show (in the stand-in's file, or `file` where the
        start's SANDALBY_NOTIFIED named another): (urgency, text) for each call."""
        file = Path(file or self.notified_file)
        if not file.exists():
            return []
        calls = []
        for line in file.read_text(encoding="utf-8").splitlines():
            args = line.split("\t")
            urgency = next((a.split("=", 1)[1] for a in args if a.startswith("--urgency=")),
                           None)
            calls.append((urgency, args[-1]))
        return calls

    def env(self, lang):
        env = {k: v for k, v in self.bench.env().items()
               if not k.startswith(("WINE", "XDG_DATA", "LC_", "LANG"))}
        env.update(HOME=str(self.home), LANG=lang, LOCPATH=str(locale_path()))
        return env

    def wine_env(self, lang):
        return dict(self.env(lang), WINEPREFIX=str(self.prefix), WINEDEBUG="-all")

    def start(self, command, lang, cwd=None, env=None, desktop=None):
        """Runs `command` (a path, or a list of arguments) in the user's environment, with
        `env`'s entries set (None: unset), and the desktop's programs of `desktop` (a
        folder from stand_in_desktop; by default the home's notify-send) first on the
        PATH."""
        self.starts += 1
        out = self.home / f"start-{self.starts}.out"
        err = self.home / f"start-{self.starts}.err"
        full_env = self.env(lang)
        for name, value in (env or {}).items():
            if value is None:
                full_env.pop(name, None)
            else:
                full_env[name] = str(value)
        full_env["PATH"] = f"{desktop or self.desktop_bin}:{full_env['PATH']}"
        full_env.setdefault("SANDALBY_NOTIFIED", str(self.notified_file))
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

    def wait_window(self, count=1, timeout=300, run=None):
        """The program's windows once `count` of them show (a first run sets up first);
        fails at once if `run` ends before."""
        def shown():
            found = program_windows(self.bench)
            if len(found) >= count:
                return found
            if run is not None and not run.running():
                raise benchmod.BenchError(f"the launcher ended ({run.wait()}) with no window: "
                                          f"{run.complained()!r}")
            return None
        return self.bench.wait_until(shown, timeout=timeout, interval=0.5,
                                     what=f"{count} Sandalby window(s)")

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

    def wait_idle(self, lang="C.UTF-8", prefix=None):
        """Waits for the prefix's wineserver to end, so the registry is on disk."""
        env = dict(self.wine_env(lang), **({"WINEPREFIX": str(prefix)} if prefix else {}))
        subprocess.run(["wineserver", "-w"], env=env, timeout=120,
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


# Stand-ins for Wines this machine does not have, as the launcher meets them: what
# `wine --version` says, whether a 32-bit Unix part lies beside it, what its first boot
# does with WINEARCH=win32, and whether it runs a 32-bit program. Each keeps a line per
# call (WINEARCH, WINEPREFIX, the character type, the DLL overrides, the folder, the
# arguments) in calls.txt.
STAND_INS = {
    # Wine 10 built for WoW64 (Arch's, Wine 11's default): no 32-bit Unix part.
    "wow64": ("wine-10.0", False, "refuses", True),
    # A WoW64 Wine with a 32-bit Unix part left lying beside it: only its boot tells.
    "wow64 told at its boot": ("wine-9.0", True, "refuses", True),
    # A 64-bit-only build: 64-bit prefixes, no 32-bit program runs.
    "64-bit only": ("wine-10.0", False, "refuses", False),
    # An older Wine without its 32-bit part, which makes a 64-bit prefix all the same.
    "64-bit regardless": ("wine-8.0", True, "makes win64", False),
    # The same once its 32-bit part is installed.
    "32-bit": ("wine-8.0", True, "makes win32", True),
}
WOW64_REFUSAL = "wine: WINEARCH is set to 'win32' but this is not supported in wow64 mode."
BAD_EXE = "wine: Bad EXE format for C:\\windows\\syswow64\\regedit.exe."

STAND_IN_WINE = r"""#!/bin/sh
printf 'WINEARCH=%s WINEPREFIX=%s LC_CTYPE=%s LC_ALL=%s WINEDLLOVERRIDES=%s cwd=%s args=%s\n' \
  "${WINEARCH:-}" "${WINEPREFIX:-}" "${LC_CTYPE:-}" "${LC_ALL:-}" "${WINEDLLOVERRIDES:-}" \
  "$(pwd)" "$*" >> "@CALLS@"
[ "${1:-}" = --version ] && { printf "%s\n" "@VERSION@"; exit 0; }
if [ "${WINEARCH:-}" = win32 ] && [ @BOOT@ = refuses ]; then
  printf "%s\n" "@REFUSAL@" >&2; exit 1
fi
case ${1:-} in
  wineboot)
    mkdir -p "$WINEPREFIX/drive_c/windows"
    arch=${WINEARCH:-win64}; [ @BOOT@ = "makes win64" ] && arch=win64
    printf 'WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=%s\n' \
      "$arch" > "$WINEPREFIX/system.reg"
    : > "$WINEPREFIX/user.reg" ;;
  *)
    if [ @RUNS_32_BIT@ = no ]; then printf "%s\n" "@BAD_EXE@" >&2; exit 1; fi ;;
esac
"""


class StandInWine:
    """One of STAND_INS laid out in `folder`: bin/wine and bin/wineserver (which ends at
    once), and lib/wine/i386-unix where it has a 32-bit Unix part."""

    def __init__(self, folder, kind):
        version, unix_32, boot, runs_32_bit = STAND_INS[kind]
        self.folder = Path(folder)
        self.calls_file = self.folder / "calls.txt"
        bin_folder = self.folder / "bin"
        bin_folder.mkdir(parents=True, exist_ok=True)
        script = (STAND_IN_WINE.replace("@CALLS@", str(self.calls_file))
                  .replace("@VERSION@", version).replace("@BOOT@", f'"{boot}"')
                  .replace("@REFUSAL@", WOW64_REFUSAL).replace("@BAD_EXE@", BAD_EXE)
                  .replace("@RUNS_32_BIT@", "yes" if runs_32_bit else "no"))
        (bin_folder / "wine").write_text(script)
        (bin_folder / "wineserver").write_text("#!/bin/sh\nexit 0\n")
        for program in ("wine", "wineserver"):
            (bin_folder / program).chmod(0o755)
        if unix_32:
            (self.folder / "lib" / "wine" / "i386-unix").mkdir(parents=True, exist_ok=True)
        self.path = f"{bin_folder}:{os.environ['PATH']}"

    def calls(self):
        """Each call's fields: WINEARCH, WINEPREFIX, LC_CTYPE, LC_ALL, WINEDLLOVERRIDES,
        cwd, args."""
        if not self.calls_file.exists():
            return []
        fields = ("WINEARCH", "WINEPREFIX", "LC_CTYPE", "LC_ALL", "WINEDLLOVERRIDES", "cwd",
                  "args")
        pattern = " ".join(f"{name}=(.*)" for name in fields) + "$"
        return [dict(zip(fields, re.match(pattern, line).groups()))
                for line in self.calls_file.read_text(encoding="utf-8").splitlines()]

    def program_runs(self):
        """The calls that started a program of the prefix (not the boot, not --version)."""
        return [c for c in self.calls() if c["args"] and c["args"].split()[0]
                not in ("--version", "wineboot")]


def prefix_arch(prefix):
    """The arch a prefix was made for, from its system.reg ("" when not made)."""
    reg = Path(prefix) / "system.reg"
    if not reg.exists():
        return ""
    m = re.search(r"^#arch=(\S+)", reg.read_text(errors="replace"), re.M)
    return m[1] if m else ""
