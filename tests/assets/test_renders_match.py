"""The committed PNG and ICO files are what tools/make-assets.sh renders from the SVGs."""
import os
import subprocess
import tempfile
import unittest

from assetkit import Pixels, extract_frames, take_args

ASSETS, SCRIPT = take_args("assets-dir", "make-assets.sh")
# rsvg's antialiasing may differ by a step or two between library versions
TOLERANCE = 3


class CommittedMatchesSources(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.fresh = os.path.join(cls.tmp.name, "fresh")
        subprocess.run([SCRIPT, cls.fresh], check=True)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def assertSamePixels(self, committed, fresh):
        a, b = Pixels(committed), Pixels(fresh)
        self.assertEqual((a.width, a.height), (b.width, b.height))
        worst = max(abs(x - y) for x, y in zip(a.data, b.data))
        self.assertLessEqual(worst, TOLERANCE, f"{committed} differs from its source")

    def test_pictures(self):
        for name in ("stick.png", "wooden-fish.png"):
            with self.subTest(name):
                self.assertSamePixels(os.path.join(ASSETS, name), os.path.join(self.fresh, name))

    def test_icon_frames(self):
        committed = extract_frames(os.path.join(ASSETS, "sandalby.ico"),
                                   os.path.join(self.tmp.name, "committed-ico"))
        fresh = extract_frames(os.path.join(self.fresh, "sandalby.ico"),
                               os.path.join(self.tmp.name, "fresh-ico"))
        self.assertEqual(sorted(committed), sorted(fresh))
        for size in committed:
            with self.subTest(size=size):
                self.assertSamePixels(committed[size], fresh[size])


if __name__ == "__main__":
    unittest.main()
