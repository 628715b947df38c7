"""The window as it first shows, pixel for pixel as kept in fixtures/ (at 96 dpi and at
scale 2), and pictures the engine cannot decode: the program names the part in one
message and ends with exit code 1, never showing a half-window.

SANDALBY_RECORD_FIRST_FRAME=1 writes the fixtures from the build under test instead."""
import os
import unittest
from pathlib import Path

from harness import bench as benchmod
from harness.engine_helpers import assert_one_message_naming
from harness.program_case import ProgramCase

FIXTURES = Path(__file__).resolve().parent / "fixtures"
ASSETS = benchmod.ROOT / "assets"


def settled_client_shot(bench, window, timeout=10):
    """A shot of the client area once two in a row agree: the first tick of the swing
    timer has put the stick at rest and nothing moves any more."""
    last = [bench.client_shot(window)]

    def steady():
        now = bench.client_shot(window)
        same = now.data == last[0].data
        last[0] = now
        return now if same else None
    return bench.wait_until(steady, timeout=timeout, interval=0.1, what="a steady window")


class FirstFrameAt96dpi(ProgramCase):
    dpi = 96

    def test_the_window_shows_as_it_always_has(self):
        self.bench.move(1, 1)  # away from the window, which opens under no pointer
        program, window = self.start()
        shot = settled_client_shot(self.bench, window)
        fixture = FIXTURES / f"first-frame-{self.dpi}dpi.png"
        if os.environ.get("SANDALBY_RECORD_FIRST_FRAME") == "1":
            shot.save(fixture)
            self.skipTest(f"recorded {fixture.name}")
        expected = benchmod.Image.load(fixture)
        self.assertEqual((shot.width, shot.height), (expected.width, expected.height),
                         "the client area's size")
        differing = shot.diff_count(expected, threshold=0)
        if differing:
            shot.save(benchmod.artifact(f"first-frame-{self.dpi}dpi-now.png"))
        self.assertEqual(differing, 0, "pixels unlike the kept first frame")


class FirstFrameAt192dpi(FirstFrameAt96dpi):
    dpi = 192


class PictureThatCannotBeDecoded(ProgramCase):
    def install_with_broken(self, asset):
        """Sandalby.exe with the signature of one of its PNG resources broken."""
        folder = self.folder("broken-picture")
        exe = self.bench.install(folder)
        data = bytearray(exe.read_bytes())
        png = (ASSETS / asset).read_bytes()
        at = data.find(png)
        self.assertGreater(at, 0, f"{asset} is not in the program as it is")
        self.assertEqual(data.find(png, at + 1), -1, f"{asset} is in the program twice")
        data[at + 1:at + 4] = b"BAD"  # "\x89PNG" -> "\x89BAD": not a PNG file
        exe.write_bytes(bytes(data))
        return exe

    def test_one_message_naming_the_picture_then_exit_code_1(self):
        for part, asset in (("图片框_木鱼", "wooden-fish.png"), ("图片框_棍子", "stick.png")):
            with self.subTest(part):
                program = self.bench.start(self.install_with_broken(asset))
                assert_one_message_naming(self, program, part)

if __name__ == "__main__":
    unittest.main()
