"""A unittest base class: one bench (display, desktop, wineserver) per test class, the
program started afresh for each test."""
import shutil
import tempfile
import unittest
from pathlib import Path

from . import bench as benchmod
from .layout import BLANK, client_point


class ProgramCase(unittest.TestCase):
    bench_class = benchmod.Bench
    desktop = (1024, 768)
    dpi = 96  # the prefix's LogPixels
    font_replacements = True  # the labels' face names the CJK font
    colours = None  # the system colours that differ from Wine's own
    window_manager = False  # openbox on the display, no virtual desktop

    @classmethod
    def setUpClass(cls):
        cls.bench = cls.bench_class(cls.desktop, dpi=cls.dpi,
                                    font_replacements=cls.font_replacements,
                                    colours=cls.colours,
                                    window_manager=cls.window_manager).__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.bench.close()

    def setUp(self):
        self._folders = []

    def tearDown(self):
        for program in self.bench.programs:
            program.kill()
        self.bench.programs.clear()
        for folder in self._folders:
            shutil.rmtree(folder, ignore_errors=True)

    def folder(self, name, under=None):
        """A fresh folder (removed after the test), by default inside the prefix's C:."""
        base = Path(under) if under else self.bench.drive_c()
        path = base / name
        shutil.rmtree(path, ignore_errors=True)
        path.mkdir(parents=True)
        self._folders.append(path)
        return path

    def temp_folder(self):
        path = Path(tempfile.mkdtemp(prefix="sandalby-case-"))
        self._folders.append(path)
        return path

    def start(self, exe=benchmod.EXE, **kwargs):
        program = self.bench.start(exe, **kwargs)
        window = self.bench.wait_window()
        return program, window

    def focus(self, window):
        """Clicks a blank spot of the client area so the window has the keyboard."""
        self.bench.click(*client_point(window, *BLANK))
