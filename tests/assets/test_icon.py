"""The program icon: nine sizes, 32-bit with alpha, white pictures on a black tile."""
import os
import subprocess
import tempfile
import unittest

from assetkit import Pixels, extract_frames, take_args

ASSETS, = take_args("assets-dir")
ICON = os.path.join(ASSETS, "sandalby.ico")
SIZES = [256, 128, 96, 72, 64, 48, 32, 24, 16]


class Directory(unittest.TestCase):
    def test_nine_sizes_all_32_bit(self):
        listing = subprocess.run(["icotool", "-l", ICON], capture_output=True, text=True,
                                 check=True).stdout.splitlines()
        entries = [dict(field.lstrip("-").split("=") for field in line.split() if "=" in field)
                   for line in listing]
        self.assertEqual(sorted(int(e["width"]) for e in entries), sorted(SIZES))
        for e in entries:
            with self.subTest(size=e["width"]):
                self.assertEqual(e["width"], e["height"])
                self.assertEqual(e["bit-depth"], "32")


class Frames(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.frames = {size: Pixels(path) for size, path in extract_frames(ICON, cls.tmp.name).items()}

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_white_picture_on_black_tile(self):
        for size, img in sorted(self.frames.items()):
            with self.subTest(size=size):
                opaque = [img.data[i:i + 3] for i in range(0, len(img.data), 4)
                          if img.data[i + 3] == 255]
                black = sum(1 for p in opaque if max(p) <= 20)
                white = sum(1 for p in opaque if min(p) >= 235)
                self.assertGreater(black, size * size // 4)
                self.assertGreater(white, size * size // 6)

    def test_alpha_is_used_at_the_rounded_corners(self):
        for size, img in sorted(self.frames.items()):
            with self.subTest(size=size):
                self.assertLess(img.alpha(0, 0), 128)
                self.assertEqual(img.alpha(size // 2, size // 2), 255)

    def test_small_sizes_keep_the_mouth_slit(self):
        # the slit is what makes a blob read as a wooden fish; it must survive at 16 and 24
        for size in (16, 24):
            with self.subTest(size=size):
                img = self.frames[size]
                rows = range(size // 2, size)
                def dark_run(y):
                    run = best = 0
                    for x in range(size):
                        r, g, b, a = img.at(x, y)
                        inside = a == 255 and max(r, g, b) <= 60
                        run = run + 1 if inside else 0
                        best = max(best, run)
                    return best
                # a row inside the white body that is dark for at least a third of the width
                def whites(y):
                    return sum(1 for x in range(size) if min(img.at(x, y)[:3]) >= 235
                               and img.alpha(x, y) == 255)
                slit_rows = [y for y in rows if dark_run(y) >= size // 3
                             and whites(y - 1) >= size // 2 and whites(y + 1) >= size // 2]
                self.assertTrue(slit_rows, "no dark slit across the white body")


if __name__ == "__main__":
    unittest.main()
