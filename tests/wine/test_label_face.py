"""Labels whose face is missing: drawn in an installed face that has their glyphs."""
import unittest

from harness.clicks import click_fish
from harness.counter_reading import wait_for_count
from harness.engine_helpers import HostCase
from harness.ink import ink_count
from harness.layout import COUNTER
from harness.x_screen import FastGrab

HOST_PLUS_ONE = (10, 10, 120, 30)
HOST_COUNTER = (10, 50, 240, 30)


class LabelWithoutItsFace(HostCase):
    font_replacements = False  # "微软雅黑" names no font: a fresh prefix

    def labels(self):
        """The two labels drawn by the engine, and the program's counter after a knock."""
        run = self.start_host("client", 260, 90,
                              "label", "plusOne", "功德 +1", *HOST_PLUS_ONE, 255, 0,
                              "label", "counter", "今日功德：1", *HOST_COUNTER, 255, 0)
        shot = run.settled_shot()
        run.program.kill()
        program, w = self.start()
        with FastGrab(self.bench) as grab:
            click_fish(self.bench, w)
            wait_for_count(self.bench, grab, w, "1")
            counter = grab.client(w).crop(*COUNTER)
        program.kill()
        return {"功德 +1": shot.crop(*HOST_PLUS_ONE), "今日功德：1": shot.crop(*HOST_COUNTER),
                "the program's counter": counter}

    def test_the_labels_draw_as_in_the_cjk_face_not_as_boxes(self):
        without = self.labels()
        # The same labels where the face is the CJK font the system has.
        self.bench.configure(font_replacements=True)
        named = self.labels()
        for name, reference in named.items():
            with self.subTest(name):
                whole = (0, 0, reference.width, reference.height)
                self.assertGreater(ink_count(reference, whole), 100, "the reference shows text")
                self.assertEqual(without[name].diff_count(reference, threshold=0), 0,
                                 "drawn otherwise than in the CJK face")


if __name__ == "__main__":
    unittest.main()
