"""The release zip, unpacked into a fresh folder, runs as it is."""
import subprocess
import sys
import time
import unittest
import zipfile

from harness import bench as benchmod
from harness.program_case import ProgramCase

ROOT = benchmod.ROOT


class ReleaseZip(ProgramCase):
    def test_unpacked_release_starts_knocks_with_sound_and_quits(self):
        out = self.temp_folder()
        subprocess.run([sys.executable, str(ROOT / "tools" / "release.py"),
                        str(benchmod.WIN_DIR), str(out)], check=True, stdout=subprocess.DEVNULL)
        archive = out / "Sandalby-1.0.0-win32.zip"
        with zipfile.ZipFile(archive) as z:
            names = sorted(z.namelist())
            self.assertEqual(names, sorted(f"Sandalby-1.0.0/{n}" for n in
                                           ["Sandalby.exe", "ExuiKrnln.dll", "木鱼.mp3",
                                            "README.txt"]))
            for info in z.infolist():
                if not info.filename.isascii():
                    self.assertTrue(info.flag_bits & 0x800, "non-ASCII names flagged UTF-8")
            readme = z.read("Sandalby-1.0.0/README.txt").decode("utf-8-sig")
            self.assertIn("自动功德", readme)
            self.assertIn("Right click", readme)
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


if __name__ == "__main__":
    unittest.main()
