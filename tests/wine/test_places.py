"""The program started from unusual places: a drive's root, folders with spaces and
characters outside code pages 936 and 1252, and a folder whose full path is longer than
260 characters. Each, started from another folder, sets its own as the current one and
plays the knock."""
import unittest

from harness import bench as benchmod
from harness.reliability_helpers import (SOUND_PEAK, CaptureProgramCase, audio_mark, knock,
                                         wait_sound)

# Nested names that make the folder's Windows path far longer than MAX_PATH (260). Wine
# sets such a current directory and opens the sound there; only cmd.exe refuses to cd.
# No name ends in a space: Windows drops trailing spaces, and the folder would not exist.
# Hangul, Thai, a heart and an emoji (a surrogate pair in UTF-16): none is in code page
# 936 or 1252.
OUTSIDE_CODE_PAGES = "폴더 with spaces ไทย ♥ 😀"
LONG_PARTS = [f"{i} 长路径文件夹 Long folder name number {i}" for i in range(8)]


class Places(CaptureProgramCase):
    def run_from(self, folder, expected_cwd):
        # Started from another folder: Wine would otherwise hand the program its folder.
        program, window = self.start(self.bench.install(folder), cwd=self.folder("elsewhere"))
        try:
            self.assertEqual(window["cwd"].rstrip("\\"), expected_cwd.rstrip("\\"))
            mark = audio_mark(self.bench)
            knock(self.bench, window)
            self.assertGreater(wait_sound(self.bench, mark), SOUND_PEAK, "the knock is heard")
        finally:
            program.kill()
            self.bench.wait_until(lambda: not self.bench.windows(), what="the window to go")

    def test_starts_in_its_folder_and_plays(self):
        long_path = "\\".join(LONG_PARTS)
        cases = [  # name, folder under C:, its Windows path
            ("drive root", None, "C:\\"),
            ("spaces and characters outside code pages 936 and 1252",
             OUTSIDE_CODE_PAGES, "C:\\" + OUTSIDE_CODE_PAGES),
            (f"path of {len(long_path) + 3} characters", long_path, "C:\\" + long_path),
        ]
        self.assertGreater(len(cases[2][2]), 260)
        for char in "폴ไ♥😀":
            for code_page in ("cp936", "cp1252"):
                self.assertRaises(UnicodeEncodeError, char.encode, code_page)
        for name, relative, expected in cases:
            with self.subTest(name):
                if relative is None:
                    folder = self.bench.drive_c()
                    try:
                        self.run_from(folder, expected)
                    finally:
                        for f in (benchmod.EXE, benchmod.ENGINE, benchmod.SOUND):
                            (folder / f.name).unlink(missing_ok=True)
                else:
                    top = relative.split("\\")[0]
                    self.folder(top)
                    self.run_from(self.bench.drive_c().joinpath(*relative.split("\\")),
                                  expected)


if __name__ == "__main__":
    unittest.main()
