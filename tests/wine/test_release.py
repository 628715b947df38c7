"""The release zip, unpacked into a fresh folder, runs as it is: under the test prefix, and
through its run-with-wine.sh in a fresh home, which makes a Wine prefix of its own and
shows the window with Chinese labels and menu."""
import json
import os
import subprocess
import sys
import tempfile
import unittest
import zipfile

from harness import bench as benchmod
from harness.clicks import click_fish
from harness.counter_reading import wait_for_count
from harness.layout import COUNTER, rect_box
from harness.popup_menu import MENU_CLASS, menu_rows
from harness.program_case import ProgramCase
from harness.x_screen import FastGrab

ROOT = benchmod.ROOT
NAMES = ["Sandalby.exe", "ExuiKrnln.dll", "木鱼.mp3", "README.txt", "run-with-wine.sh"]


class ReleaseZip(ProgramCase):
    def test_unpacked_release_starts_knocks_with_sound_and_quits(self):
        out = self.temp_folder()
        subprocess.run([sys.executable, str(ROOT / "tools" / "release.py"),
                        str(benchmod.WIN_DIR), str(out)], check=True, stdout=subprocess.DEVNULL)
        archive = out / "Sandalby-1.0.0-win32.zip"
        with zipfile.ZipFile(archive) as z:
            names = sorted(z.namelist())
            self.assertEqual(names, sorted(f"Sandalby-1.0.0/{n}" for n in NAMES))
            for info in z.infolist():
                if not info.filename.isascii():
                    self.assertTrue(info.flag_bits & 0x800, "non-ASCII names flagged UTF-8")
            readme = z.read("Sandalby-1.0.0/README.txt").decode("utf-8-sig")
            self.assertIn("自动功德", readme)
            self.assertIn("Right click", readme)
            self.assertIn("run-with-wine.sh", readme)
            unpack = self.folder("Fresh download")
            z.extractall(unpack)
        program, w = self.start(unpack / "Sandalby-1.0.0" / "Sandalby.exe")
        self.assertTrue(w["cwd"].rstrip("\\").endswith("Sandalby-1.0.0"))
        x, y = w["clientOrigin"]
        before = self.bench.client_shot(w).crop(112, 168, 192, 24)
        self.bench.click(x + 205, y + 133)
        self.bench.wait_until(lambda: self.bench.client_shot(w).crop(112, 168, 192, 24)
                              .diff_count(before) > 20, what="the counter to change")
        self.bench.wait_until(lambda: self.bench.audio_peak() > 3000, what="the knock sound")
        self.focus(w)
        self.bench.key("Escape")
        self.assertEqual(program.wait(), 0)

    def make_zip(self):
        out = self.temp_folder()
        subprocess.run([sys.executable, str(ROOT / "tools" / "release.py"),
                        str(benchmod.WIN_DIR), str(out)], check=True, stdout=subprocess.DEVNULL)
        return out / "Sandalby-1.0.0-win32.zip"

    def looks(self, probe, start):
        """The counter's and the popup's pixels of a program that `start` runs; `probe`
        lists windows of a class in that program's prefix."""
        program = start()
        w = self.bench.wait_until(lambda: next(iter(probe(benchmod.WINDOW_CLASS)), None),
                                  timeout=300, interval=0.5, what="the Sandalby window")
        with FastGrab(self.bench) as grab:
            wait_for_count(self.bench, grab, w, "", timeout=30)
            counter = grab.client(w).crop(*COUNTER)
            click_fish(self.bench, w, button=3)
            menu = self.bench.wait_until(lambda: next(iter(probe(MENU_CLASS)), None),
                                         timeout=30, interval=0.2, what="the popup menu")
            popup = grab.grab(rect_box(menu["rect"]))
        program.kill()
        return counter, popup

    def test_run_with_wine_in_a_fresh_home_shows_chinese_labels_and_menu(self):
        unpack = self.temp_folder()
        subprocess.run(["unzip", "-q", str(self.make_zip()), "-d", str(unpack)], check=True)
        folder = unpack / "Sandalby-1.0.0"
        script = folder / "run-with-wine.sh"
        self.assertTrue(os.access(script, os.X_OK), "the script unpacks executable")

        # The test prefix's own look, with its CJK font set up, is the reference.
        reference = self.looks(lambda cls: self.bench.windows(cls),
                               lambda: self.bench.start(folder / "Sandalby.exe"))
        self.assertEqual(len(menu_rows(reference[1])), 2)

        home = self.temp_folder()
        env = {k: v for k, v in self.bench.env().items()
               if not k.startswith("WINE") and not k.startswith("XDG_DATA")}
        env["HOME"] = str(home)
        prefix = home / ".local" / "share" / "sandalby" / "wine"
        wine_env = dict(env, WINEPREFIX=str(prefix), WINEDEBUG="-all")
        self.addCleanup(subprocess.run, ["wineserver", "-k"], env=wine_env,
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def probe(cls):
            if not (prefix / ".sandalby-ready").exists():
                return []  # still being made
            with tempfile.TemporaryFile() as out:
                subprocess.run(["wine", str(benchmod.PROBE), "windows", cls], env=wine_env,
                               stdout=out, stderr=subprocess.DEVNULL,
                               stdin=subprocess.DEVNULL, timeout=60)
                out.seek(0)
                lines = out.read().decode("utf-8", "replace").strip().splitlines()
            return [w for w in (json.loads(lines[-1]) if lines else []) if w["visible"]]

        def run_script():
            popen = subprocess.Popen([str(script)], env=env, cwd=str(home),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            program = benchmod.Program(self.bench, popen)
            self.bench.programs.append(program)
            return program

        counter, popup = self.looks(probe, run_script)
        self.assertTrue((prefix / "drive_c" / "windows" / "Fonts" / "marlett.ttf").exists())
        self.assertLess(counter.diff_count(reference[0]), 10,
                        "the labels draw in the CJK font, as in the test prefix")
        self.assertEqual((popup.width, popup.height), (reference[1].width, reference[1].height))
        self.assertLess(popup.diff_count(reference[1]), 20,
                        "the menu's items draw as text, as in the test prefix")


if __name__ == "__main__":
    unittest.main()
