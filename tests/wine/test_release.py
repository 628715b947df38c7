"""The release zip, unpacked into a fresh folder, runs as it is under the test prefix; its
entries are regular files of fixed modes and times, so packing the same files again gives
the same bytes, with their SHA-256 beside. (run-with-wine.sh from the zip: test_launcher*.)"""
import hashlib
import os
import stat
import subprocess
import sys
import time
import unittest
import zipfile

from harness import bench as benchmod
from harness.program_case import ProgramCase

ROOT = benchmod.ROOT
EPOCH = 1797000000  # a commit's time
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

    def test_zip_entries_are_regular_files_of_fixed_mode_and_time_with_sums_beside(self):
        inputs, first, second = self.temp_folder(), self.temp_folder(), self.temp_folder()
        self.bench.install(inputs)
        for out in (first, second):
            subprocess.run([sys.executable, str(ROOT / "tools" / "release.py"),
                            str(inputs), str(out)], check=True, stdout=subprocess.DEVNULL,
                           env=dict(os.environ, SOURCE_DATE_EPOCH=str(EPOCH)))
            for path in inputs.iterdir():  # the second packing finds them with a new time
                os.utime(path, (EPOCH + 1000, EPOCH + 1000))
        archive = first / "Sandalby-1.0.0-win32.zip"
        self.assertEqual(archive.read_bytes(), (second / archive.name).read_bytes(),
                         "packing the same files twice gives the same bytes")
        digest = hashlib.sha256(archive.read_bytes()).hexdigest()
        self.assertEqual((first / "SHA256SUMS").read_text(), f"{digest}  {archive.name}\n")
        with zipfile.ZipFile(archive) as z:
            entries = {info.filename.split("/", 1)[1]: info for info in z.infolist()}
            readme = z.read("Sandalby-1.0.0/README.txt").decode("utf-8-sig")
        self.assertEqual(list(entries), NAMES, "in a fixed order")
        for name, info in entries.items():
            with self.subTest(name=name):
                self.assertEqual(info.create_system, 3, "Unix modes, which unzip restores")
                mode = info.external_attr >> 16
                self.assertTrue(stat.S_ISREG(mode), "a regular file")
                expected = 0o755 if name == "run-with-wine.sh" else 0o644
                self.assertEqual(stat.S_IMODE(mode), expected)
                self.assertEqual(info.date_time, time.gmtime(EPOCH)[:6])
        for text in ("dpkg --add-architecture i386", "Shift+F10", "菜单键", "Menu key",
                     "空格键", "Space", "半分钟", "half a minute", "木鱼.mp3"):
            self.assertIn(text, readme)


if __name__ == "__main__":
    unittest.main()
