"""The Wine test bench: a virtual X display, a Wine prefix with a virtual desktop, captured
sound, and helpers to drive and observe the Windows programs under test.

One bench is one test's world: its own Xvfb, its own wineserver (on one of the prepared
prefixes, chosen by ctest's resource allocation), its own captured sound file. Asked for a
window manager, it runs openbox on its display and Wine without its virtual desktop, so
the programs' windows are top-level X windows that openbox manages, as on a user's desktop.
"""
import fcntl
import json
import os
import shlex
import shutil
import struct
import subprocess
import tempfile
import time
from pathlib import Path

from .layout import client_box

ROOT = Path(__file__).resolve().parents[3]
WIN_DIR = Path(os.environ.get("SANDALBY_WIN_DIR", ROOT / "build" / "win" / "bin"))
WINE_DIR = Path(os.environ.get("SANDALBY_WINE_DIR", ROOT / "build" / "wine"))
ARTIFACTS = Path(os.environ.get("SANDALBY_ARTIFACTS", ROOT / "build" / "artifacts"))
EXE = WIN_DIR / "Sandalby.exe"
ENGINE = WIN_DIR / "ExuiKrnln.dll"
SOUND = WIN_DIR / "木鱼.mp3"
PROBE = WIN_DIR / "probe.exe"
WINDOW_CLASS = "SandalbyMeritWindow"
# Wine's own .NET and HTML engines and its menu builder off, as in tools/wine-prefix.sh.
DLL_OVERRIDES = "mscoree,mshtml=;winemenubuilder.exe=d"
AUDIO_RATE = 48000
AUDIO_CHANNELS = 2
# A pixel counts as changed between two shots when its channels differ by more than this
# in sum (8 levels a channel): past a level or two of blending, well below any stroke of
# the stick or the text.
PIXEL_CHANGE = 24


class BenchError(AssertionError):
    pass


_held_slot = None  # (number, open lock file) for the life of this process


def _slot():
    """The Wine slot (prefix clone, wineserver) this process uses: SANDALBY_WINE_SLOT when
    given (tools that run beside the tests pick their own), otherwise the first of
    SANDALBY_WINE_SLOTS slots that no other test process holds, waiting for one to free."""
    global _held_slot
    if os.environ.get("SANDALBY_WINE_SLOT"):
        return int(os.environ["SANDALBY_WINE_SLOT"])
    if _held_slot:
        return _held_slot[0]
    count = int(os.environ.get("SANDALBY_WINE_SLOTS", "1"))
    WINE_DIR.mkdir(parents=True, exist_ok=True)
    while True:
        for number in range(count):
            lock = open(WINE_DIR / f"slot-{number}.lock", "w")
            try:
                fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
            except BlockingIOError:
                lock.close()
                continue
            _held_slot = (number, lock)
            return number
        time.sleep(0.2)


def _prefix_for(slot):
    """Each slot has its own prefix, cloned from the prepared one by hard links (the
    Windows system files are never written) with private copies of the registry."""
    base = WINE_DIR / "prefix-0"
    if not (base / ".sandalby-ready").exists():
        subprocess.run([str(ROOT / "tools" / "wine-prefix.sh"), str(base)], check=True,
                       stdout=subprocess.DEVNULL)
    if slot == 0:
        return base
    prefix = WINE_DIR / f"prefix-{slot}"
    stamp = prefix / ".sandalby-ready"
    if stamp.exists() and stamp.stat().st_mtime >= (base / ".sandalby-ready").stat().st_mtime:
        return prefix
    shutil.rmtree(prefix, ignore_errors=True)
    subprocess.run(["cp", "-al", str(base), str(prefix)], check=True)
    for reg in prefix.glob("*.reg"):
        data = reg.read_bytes()
        reg.unlink()
        reg.write_bytes(data)
    stamp.unlink(missing_ok=True)
    stamp.touch()
    return prefix


class Program:
    """A Windows program started under Wine; wine's own exit code is the program's."""

    def __init__(self, bench, popen):
        self.bench = bench
        self.popen = popen

    def wait(self, timeout=20):
        try:
            return self.popen.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise BenchError(f"the program did not end within {timeout} s")

    def running(self):
        return self.popen.poll() is None

    def kill(self):
        if self.running():
            self.popen.kill()
            self.popen.wait()


class Image:
    """An RGB screenshot."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    @classmethod
    def load(cls, path):
        """An image file (a kept fixture) as RGB."""
        size = subprocess.run(["identify", "-format", "%w %h", str(path)], capture_output=True,
                              text=True, check=True).stdout.split()
        data = subprocess.run(["convert", str(path), "-depth", "8", "rgb:-"],
                              capture_output=True, check=True).stdout
        return cls(int(size[0]), int(size[1]), data)

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def crop(self, left, top, width, height):
        rows = []
        for y in range(top, top + height):
            i = (y * self.width + left) * 3
            rows.append(self.data[i:i + width * 3])
        return Image(width, height, b"".join(rows))

    def count(self, predicate, box=None):
        left, top, w, h = box or (0, 0, self.width, self.height)
        n = 0
        for y in range(top, top + h):
            for x in range(left, left + w):
                if predicate(self.pixel(x, y)):
                    n += 1
        return n

    def diff_count(self, other, threshold=PIXEL_CHANGE):
        assert (self.width, self.height) == (other.width, other.height)
        a, b = self.data, other.data
        n = 0
        for i in range(0, len(a), 3):
            if abs(a[i] - b[i]) + abs(a[i + 1] - b[i + 1]) + abs(a[i + 2] - b[i + 2]) > threshold:
                n += 1
        return n

    def save(self, path):
        path = Path(path)
        path.parent.mkdir(parents=True, exist_ok=True)
        subprocess.run(["convert", "-size", f"{self.width}x{self.height}", "-depth", "8",
                        "rgb:-", str(path)], input=self.data, check=True)
        return path


DPI_KEYS = (r"HKCU\Control Panel\Desktop",
            r"HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts")
FONT_REPLACEMENTS_KEY = r"HKCU\Software\Wine\Fonts\Replacements"
COLOURS_KEY = r"HKCU\Control Panel\Colors"
# Its "Desktop" value puts every program in Wine's virtual desktop (tools/wine-prefix.sh).
EXPLORER_KEY = r"HKCU\Software\Wine\Explorer"
FONT_REPLACEMENTS = {"微软雅黑": "WenQuanYi Micro Hei", "Microsoft YaHei": "WenQuanYi Micro Hei"}


def alsa_default(pcm):
    """ALSA's default device as `pcm`, in the fixed format the captured sound is read in."""
    return f"""
pcm.!default {{
  type plug
  slave {{ pcm "{pcm}" format S16_LE rate {AUDIO_RATE} channels {AUDIO_CHANNELS} }}
}}
"""


def alsa_file_device(pcm, file):
    """ALSA's default device as a file device named `pcm` that writes the raw samples to
    `file` (a path, or "|command" for a pipe) and plays them on the unpaced null device."""
    return alsa_default(pcm) + f"""pcm.{pcm} {{
  type file
  slave.pcm "null"
  file "{file}"
  format "raw"
}}
"""


class Bench:
    def __init__(self, desktop=(1024, 768), dpi=96, font_replacements=True, colours=None,
                 window_manager=False):
        """dpi: the prefix's LogPixels. font_replacements: whether the labels' face names
        the CJK font (as tools/wine-prefix.sh sets it up) or is missing. colours: system
        colours by their registry names ({"ButtonFace": "0 0 0"}); the others, and these
        once set back, as the prefix has them. window_manager: openbox on the display, and
        no virtual desktop (the screen is then the display, `desktop` its size)."""
        self.desktop = desktop
        self.dpi = dpi
        self.font_replacements = font_replacements
        self.colours = dict(colours or {})
        self.window_manager = window_manager
        self.slot = _slot()
        self.prefix = _prefix_for(self.slot)
        self.home = Path(tempfile.mkdtemp(prefix="sandalby-bench-"))
        self.audio_file = self.home / "captured.raw"
        self.programs = []
        self._xvfb = None
        self._openbox = None
        self.display = None

    # ----- life cycle
    def __enter__(self):
        self._start_display()
        if self.window_manager:
            self._start_window_manager()
        self._write_alsa_config()
        # A clean slate: nothing left over on this prefix from an interrupted run.
        self._kill_wine()
        subprocess.run(["wineserver", "-p"], env=self.env(), check=True)
        self._set_desktop_size()
        self._set_prefix_settings()
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        for p in self.programs:
            p.kill()
        self._kill_wine()
        if self._openbox:
            self._openbox.terminate()
            self._openbox.wait()
            self._openbox = None
        if self._xvfb:
            self._xvfb.terminate()
            self._xvfb.wait()
            self._xvfb = None
        shutil.rmtree(self.home, ignore_errors=True)

    def _kill_wine(self):
        for args in (["wineserver", "-k"], ["wineserver", "-w"]):
            subprocess.run(args, env=self.env(), stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)

    def _start_display(self):
        read_fd, write_fd = os.pipe()
        w, h = self.desktop
        self._xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{w}x{h}x24", "-nolisten",
             "tcp", "-noreset"], pass_fds=(write_fd,), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as f:
            number = f.readline().strip()
        if not number:
            raise BenchError("Xvfb did not start")
        self.display = f":{number}"

    def _start_window_manager(self, timeout=30):
        """openbox with its stock settings (focus new windows, Alt+Tab, Alt+F4), taken to
        be ready when it runs the command it is given once it manages the screen."""
        ready = self.home / "openbox-ready"
        self._openbox = subprocess.Popen(
            ["openbox", "--sm-disable", "--startup", f"touch {shlex.quote(str(ready))}"],
            env=self.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.wait_until(lambda: ready.exists() or self._openbox.poll() is not None,
                        timeout=timeout, what="openbox to start")
        if not ready.exists():
            raise BenchError("openbox did not start")

    def _write_alsa_config(self):
        # Everything Wine plays goes to a raw file in a fixed format.
        (self.home / ".asoundrc").write_text(alsa_file_device("sandalby_capture", self.audio_file))

    def env(self, **extra):
        env = {k: v for k, v in os.environ.items() if not k.startswith("WINE")}
        env.update(WINEPREFIX=str(self.prefix), WINEARCH="win32", WINEDEBUG="-all",
                   LANG="C.UTF-8", LC_ALL="C.UTF-8", HOME=str(self.home),
                   XDG_CACHE_HOME=str(WINE_DIR / "cache"),
                   WINEDLLOVERRIDES=DLL_OVERRIDES)
        if self.display:
            env["DISPLAY"] = self.display
        env.update(extra)
        return env

    def _set_desktop_size(self):
        w, h = self.desktop
        # The running wineserver holds the registry; the desktop reads it when it starts.
        self.wine("reg", "add", r"HKCU\Software\Wine\Explorer\Desktops", "/v", "Default",
                  "/d", f"{w}x{h}", "/f")

    def configure(self, dpi=None, font_replacements=None, colours=None):
        """Changes the prefix's settings for the programs started from now on ({} for
        the prefix's own colours)."""
        if dpi is not None:
            self.dpi = dpi
        if font_replacements is not None:
            self.font_replacements = font_replacements
        if colours is not None:
            self.colours = dict(colours)
        for p in self.programs:
            p.kill()
        self.programs.clear()
        self._set_prefix_settings()

    def _set_prefix_settings(self):
        """The slot's prefix keeps what the last bench on it asked for: the registry is
        written only where that differs, then the wineserver restarted to read it."""
        state_file = self.prefix / ".sandalby-bench-settings.json"
        wanted = {"dpi": self.dpi, "font_replacements": self.font_replacements,
                  "colours": self.colours, "virtual_desktop": not self.window_manager}
        prepared = {"dpi": 96, "font_replacements": True, "colours": {},
                    "virtual_desktop": True}
        try:
            state = {**prepared, **json.loads(state_file.read_text())}
        except (OSError, ValueError):
            state = prepared
        # The prefix's own values of the colours set here, to put back afterwards.
        wanted["colours_before"] = dict(state.get("colours_before", {}))
        if all(state.get(k) == v for k, v in wanted.items()):
            return
        if state["dpi"] != self.dpi:
            for key in DPI_KEYS:
                self._reg("add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d",
                          str(self.dpi), "/f")
        if state["font_replacements"] != self.font_replacements:
            for face, font in FONT_REPLACEMENTS.items():
                if self.font_replacements:
                    self._reg("add", FONT_REPLACEMENTS_KEY, "/v", face, "/d", font, "/f")
                else:
                    self.wine("reg", "delete", FONT_REPLACEMENTS_KEY, "/v", face, "/f")
        if state["virtual_desktop"] != wanted["virtual_desktop"]:
            if wanted["virtual_desktop"]:
                self._reg("add", EXPLORER_KEY, "/v", "Desktop", "/d", "Default", "/f")
            else:
                self.wine("reg", "delete", EXPLORER_KEY, "/v", "Desktop", "/f")
        before = wanted["colours_before"]
        for name in sorted(set(state["colours"]) | set(self.colours)):
            if name in self.colours:
                if name not in before:
                    before[name] = self._reg_value(COLOURS_KEY, name)
                self._reg("add", COLOURS_KEY, "/v", name, "/d", self.colours[name], "/f")
            elif name in before:
                original = before.pop(name)
                if original is None:
                    self.wine("reg", "delete", COLOURS_KEY, "/v", name, "/f")
                else:
                    self._reg("add", COLOURS_KEY, "/v", name, "/d", original, "/f")
        self._kill_wine()
        # Written anew, never through the hard link a prefix clone shares with its base.
        fresh = state_file.with_suffix(".new")
        fresh.write_text(json.dumps(wanted))
        fresh.replace(state_file)
        subprocess.run(["wineserver", "-p"], env=self.env(), check=True)

    def _reg_value(self, key, name):
        """A string value of the registry, or None where there is none."""
        result = self.wine("reg", "query", key, "/v", name)
        for line in result.stdout.decode("utf-8", "replace").splitlines():
            parts = line.split(None, 2)
            if len(parts) == 3 and parts[0] == name and parts[1] == "REG_SZ":
                return parts[2].strip()
        return None

    def _reg(self, *args):
        result = self.wine("reg", *args)
        if result.returncode != 0:
            raise BenchError(f"reg {' '.join(args)} failed: {result.stderr[-300:]!r}")

    # ----- running programs
    def wine(self, *args, timeout=60, cwd=None):
        """Runs a Windows program to its end. Its output goes through files, not pipes:
        Wine's background processes inherit the descriptors and would hold a pipe open."""
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            result = subprocess.run(["wine", *map(str, args)], env=self.env(), cwd=cwd,
                                    stdout=out, stderr=err, stdin=subprocess.DEVNULL,
                                    timeout=timeout)
            out.seek(0)
            err.seek(0)
            result.stdout, result.stderr = out.read(), err.read()
            return result

    def install(self, folder, with_engine=True, with_sound=True):
        """Copies the program (and by default its engine and sound) into a folder."""
        folder = Path(folder)
        folder.mkdir(parents=True, exist_ok=True)
        shutil.copy2(EXE, folder / EXE.name)
        if with_engine:
            shutil.copy2(ENGINE, folder / ENGINE.name)
        if with_sound:
            shutil.copy2(SOUND, folder / SOUND.name)
        return folder / EXE.name

    def drive_c(self):
        return self.prefix / "drive_c"

    def start(self, exe=EXE, cwd=None, args=(), env=None):
        cwd = cwd or Path(exe).parent
        popen = subprocess.Popen(["wine", str(exe), *args], env=self.env(**(env or {})),
                                 cwd=str(cwd),
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        program = Program(self, popen)
        self.programs.append(program)
        return program

    def probe(self, *args):
        result = self.wine(PROBE, *args, timeout=30)
        text = result.stdout.decode("utf-8", "replace").strip().splitlines()
        if not text:
            raise BenchError(f"probe {args} printed nothing: {result.stderr[-500:]!r}")
        return json.loads(text[-1])

    def windows(self, cls=WINDOW_CLASS):
        return self.probe("windows", cls)

    def wait_window(self, cls=WINDOW_CLASS, timeout=30, visible=True):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            found = [w for w in self.windows(cls) if w["visible"] or not visible]
            if found:
                return found[0]
            time.sleep(0.2)
        raise BenchError(f"no window of class {cls} within {timeout} s")

    def wait_until(self, condition, timeout=10, interval=0.05, what="condition"):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            value = condition()
            if value:
                return value
            time.sleep(interval)
        raise BenchError(f"timed out waiting for {what}")

    # ----- input
    def xdotool(self, *args):
        subprocess.run(["xdotool", *map(str, args)], env=self.env(), check=True)

    def pointer(self):
        out = subprocess.run(["xdotool", "getmouselocation", "--shell"], env=self.env(),
                             capture_output=True, text=True, check=True).stdout
        values = dict(line.split("=", 1) for line in out.split())
        return int(values["X"]), int(values["Y"])

    def move(self, x, y):
        # "mousemove --sync" to where the pointer already is waits for a motion that never
        # comes; such a move is nothing to do.
        if self.pointer() == (x, y):
            return
        self.xdotool("mousemove", "--sync", x, y)

    def click(self, x, y, button=1):
        self.move(x, y)
        self.xdotool("click", button)

    def press(self, button=1):
        self.xdotool("mousedown", button)

    def release(self, button=1):
        self.xdotool("mouseup", button)

    def key(self, *keys):
        self.xdotool("key", *keys)

    # ----- output
    def screenshot(self):
        w, h = self.desktop
        data = subprocess.run(["import", "-display", self.display, "-window", "root",
                               "-depth", "8", "rgb:-"], env=self.env(), capture_output=True,
                              check=True).stdout
        return Image(w, h, data)

    def client_shot(self, window):
        return self.screenshot().crop(*client_box(window))

    def audio(self):
        """The captured sound as a list of mono sample peaks (absolute, 0..32767)."""
        if not self.audio_file.exists():
            return []
        data = self.audio_file.read_bytes()
        n = len(data) // 2
        samples = struct.unpack(f"<{n}h", data[:n * 2])
        return [abs(s) for s in samples]

    def audio_peak(self):
        samples = self.audio()
        return max(samples) if samples else 0


def artifact(name):
    ARTIFACTS.mkdir(parents=True, exist_ok=True)
    return ARTIFACTS / name
