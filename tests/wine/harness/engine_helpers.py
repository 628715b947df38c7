"""Helpers of the engine's Wine tests: test pictures written as PNG, and kit_host (a window
of kit controls made from its command line) started with its log captured."""
import json
import shutil
import struct
import subprocess
import time
import zlib
from pathlib import Path

from . import bench as benchmod
from .layout import client_point
from .program_case import ProgramCase

KIT_HOST = benchmod.WIN_DIR / "kit_host.exe"
STUB_ENGINE = benchmod.WIN_DIR / "kit_stub_engine.dll"
REFUSING_ENGINE = benchmod.WIN_DIR / "kit_refusing_engine.dll"
HOST_CLASS = "KitHostWindow"

# Codes the engine reports for a picture or label (660 + event number).
CLICK, RIGHT, DOWN, UP, MOVED, STATE = 660, 661, 662, 664, 668, 669
# A screen point off the host window, where tests park the pointer so that the window
# does not open under it.
PARKED = (1000, 740)
# A pixel is dark when its mean channel is below this: the test pictures' brown
# (120, 70, 30) and black are, the light background is not.
DARK_LEVEL = 80


def _write_rgba_png(path, width, height, compressed_rows):
    """An 8-bit RGBA PNG file from its zlib-compressed, filter-prefixed rows."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    Path(path).write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                           chunk(b"IDAT", compressed_rows) + chunk(b"IEND", b""))
    return path


def write_png(path, width, height, pixel):
    """An 8-bit RGBA PNG; pixel(x, y) gives (r, g, b, a)."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # no filter
        for x in range(width):
            rows.extend(pixel(x, y))
    return _write_rgba_png(path, width, height, zlib.compress(bytes(rows)))


def write_blank_png(path, width, height):
    """A fully transparent 8-bit RGBA PNG of any size, written without a pixel loop
    (a 64-Mpixel picture compresses to a few hundred KiB)."""
    packer = zlib.compressobj(9)
    row = bytes(1 + width * 4)
    body = b"".join(packer.compress(row) for _ in range(height)) + packer.flush()
    return _write_rgba_png(path, width, height, body)


def solid(colour):
    return lambda x, y: colour


def dark(rgb, limit=DARK_LEVEL):
    return sum(rgb) < limit * 3


def grey_level(rgb):
    return sum(rgb) / 3


class Event:
    def __init__(self, control, code, a1, a2, a3, a4):
        self.control, self.code = control, code
        self.a1, self.a2, self.a3, self.a4 = a1, a2, a3, a4

    def __repr__(self):
        return f"{self.control}:{self.code}({self.a1},{self.a2})"


class HostRun:
    """One running kit_host: its log lines and its window."""

    def __init__(self, bench, program, log_path):
        self.bench, self.program, self.log_path = bench, program, log_path
        self.window = None

    def lines(self):
        if not self.log_path.exists():
            return []
        return self.log_path.read_text("utf-8", "replace").splitlines()

    def wait_line(self, prefix, timeout=20):
        return self.bench.wait_until(
            lambda: next((l for l in self.lines() if l.startswith(prefix)), None),
            timeout=timeout, what=f"a log line starting {prefix!r}; log: {self.lines()[-8:]}")

    def events(self, since=0):
        out = []
        for line in self.lines():
            parts = line.split(" ")
            if parts[0] == "event" and len(parts) == 7:
                out.append(Event(parts[1], *map(int, parts[2:])))
        return out[since:]

    def mark(self):
        return len(self.events())

    def quiet(self, calm=0.25, timeout=5):
        """Waits until the log has stopped growing: the last input's events are all in."""
        last = [len(self.lines()), time.monotonic()]

        def calm_enough():
            n = len(self.lines())
            if n != last[0]:
                last[:] = [n, time.monotonic()]
            return time.monotonic() - last[1] >= calm
        self.bench.wait_until(calm_enough, timeout=timeout, what="a quiet log")

    def wait_event(self, control, code, since=0, timeout=5):
        def found():
            return any(e.control == control and e.code == code for e in self.events(since))
        self.bench.wait_until(found, timeout=timeout,
                              what=f"event {code} on {control}; got {self.events(since)}")
        return self.events(since)

    def client_point(self, x, y):
        return client_point(self.window, x, y)

    def move(self, point):
        """Moves the pointer to a client point (bench.move leaves out a move to where the
        pointer is already)."""
        self.bench.move(*self.client_point(*point))

    def click(self, point, button=1):
        self.move(point)
        self.bench.xdotool("click", button)

    def shot(self):
        return self.bench.client_shot(self.window)

    def settled_shot(self, timeout=5):
        """A client shot once two in a row agree (the engine has painted)."""
        last = [self.shot()]

        def steady():
            now = self.shot()
            same = now.data == last[0].data
            last[0] = now
            return now if same else None
        return self.bench.wait_until(steady, timeout=timeout, interval=0.1,
                                     what="a steady picture of the host")


class HostCase(ProgramCase):
    """Tests that start kit_host from a folder of their own beside the real engine."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.host_dir = cls.bench.drive_c() / f"kit-host-{cls.__name__}"
        shutil.rmtree(cls.host_dir, ignore_errors=True)
        cls.host_dir.mkdir(parents=True)
        shutil.copy2(KIT_HOST, cls.host_dir / KIT_HOST.name)
        shutil.copy2(benchmod.ENGINE, cls.host_dir / benchmod.ENGINE.name)

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        shutil.rmtree(cls.host_dir, ignore_errors=True)

    def park_pointer(self):
        """Moves the pointer to PARKED, off the host window."""
        self.bench.move(*PARKED)

    def picture(self, name, width, height, pixel):
        """A PNG in the host's folder; returns its Windows path for the command line."""
        write_png(self.host_dir / name, width, height, pixel)
        return "C:\\" + self.host_dir.name + "\\" + name

    def start_host(self, *items, env=None, exe_name=KIT_HOST.name):
        """`env`: more environment for Wine; `exe_name`: a copy of kit_host in its folder."""
        log_path = self.host_dir / f"log-{time.monotonic_ns()}.txt"
        log = open(log_path, "wb")
        exe = self.host_dir / exe_name
        popen = subprocess.Popen(["wine", str(exe), *map(str, items)],
                                 env=self.bench.env(**(env or {})),
                                 cwd=str(self.host_dir), stdout=log,
                                 stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        log.close()
        program = benchmod.Program(self.bench, popen)
        self.bench.programs.append(program)
        run = HostRun(self.bench, program, log_path)
        run.wait_line("ready")
        run.window = self.bench.wait_window(HOST_CLASS)
        return run


def dialog_texts(bench, title):
    """The child controls (class, text) of each dialog titled `title`, via kit_host."""
    result = bench.wine(KIT_HOST, "dialogs", title, timeout=30)
    text = result.stdout.decode("utf-8", "replace").strip().splitlines()
    return json.loads(text[-1]) if text else []


def assert_one_message_naming(case, program, part):
    """The program, started with an engine that cannot create `part`, shows one message
    naming it (and no missing-engine warning, no half-window behind it), then ends with
    exit code 1 once the message is answered."""
    bench = case.bench
    box = bench.wait_window("#32770", timeout=20)
    case.assertEqual(box["title"], "Sandalby")
    dialogs = [d for d in dialog_texts(bench, "Sandalby") if d["visible"]]
    case.assertEqual(len(dialogs), 1, "one message")
    texts = " ".join(c["text"] for c in dialogs[0]["children"])
    case.assertIn(f"ExuiKrnln.dll 无法创建界面部件“{part}”", texts, "it names the missing part")
    case.assertEqual([w for w in bench.windows("#32770") if w["title"] == "Warning"], [],
                     "the engine is there: no missing-engine warning")
    case.assertEqual([w for w in bench.windows() if w["visible"]], [], "no half-window behind it")
    bench.key("Return")
    case.assertEqual(program.wait(), 1)
    case.assertEqual(bench.windows("#32770"), [], "the only message")
