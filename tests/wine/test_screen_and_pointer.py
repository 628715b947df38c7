"""The window on a desktop smaller than itself, dragged off the screen's edges and back,
and a drag whose button is released far from where the window was."""
import time
import unittest

from harness.program_case import ProgramCase
from harness.reliability_helpers import knock
from harness.widget_helpers import COUNTER, FISH_CENTRE, client_point, ink_count


def origin(window):
    return window["rect"][0], window["rect"][1]


def moved(window, before):
    return window["rect"][0] - before[0], window["rect"][1] - before[1]


class SmallDesktop(ProgramCase):
    desktop = (300, 200)

    def test_window_at_negative_position_knocks_where_the_fish_shows(self):
        program, window = self.start()
        left, top = origin(window)
        self.assertLess(left, 0)
        self.assertLess(top, 0)
        x, y = client_point(window, *FISH_CENTRE)
        self.assertTrue(0 <= x < 300 and 0 <= y < 200, "the fish shows on the desktop")
        ox, oy = window["clientOrigin"]
        visible = (COUNTER[0], COUNTER[1], COUNTER[2], min(COUNTER[3], 200 - oy - COUNTER[1]))
        shot = self.bench.screenshot().crop(ox + visible[0], oy + visible[1], visible[2],
                                            visible[3])
        before = ink_count(shot, (0, 0, shot.width, shot.height))
        knock(self.bench, window)
        self.bench.wait_until(
            lambda: ink_count(self.bench.screenshot().crop(ox + visible[0], oy + visible[1],
                                                           visible[2], visible[3]),
                              (0, 0, visible[2], visible[3])) > before + 20,
            timeout=5, what="the counter to gain its first digit")


class Drags(ProgramCase):
    def drag(self, start, end, steps=20, release=True):
        """Presses at start, moves the pointer to end in steps, releases there."""
        self.bench.move(*start)
        time.sleep(0.3)  # the program has seen the pointer arrive before the press
        self.bench.press()
        time.sleep(0.3)
        for i in range(1, steps + 1):
            self.bench.move(start[0] + (end[0] - start[0]) * i // steps,
                            start[1] + (end[1] - start[1]) * i // steps)
        if release:
            self.bench.release()

    def settled_window(self):
        """The window once its position has stopped changing."""
        last = self.bench.windows()[0]
        while True:
            time.sleep(0.2)
            now = self.bench.windows()[0]
            if now["rect"] == last["rect"]:
                return now
            last = now

    def test_dragged_partly_off_each_edge_and_back_follows_the_pointer(self):
        program, window = self.start()
        home = origin(window)
        fish = client_point(window, *FISH_CENTRE)
        corners = [  # where the fish is dragged: the window then sticks out over two edges
            ("right and bottom", (1020, 700)),
            ("left and top", (3, 3)),
        ]
        for name, corner in corners:
            with self.subTest(name):
                self.drag(fish, corner)
                out = self.settled_window()
                self.assertEqual(moved(out, home), (corner[0] - fish[0], corner[1] - fish[1]),
                                 "the window moves with the pointer")
                left, top, right, bottom = out["rect"]
                self.assertTrue(right > 1024 and bottom > 768 if corner[0] > 512 else
                                left < 0 and top < 0, f"partly off the screen: {out['rect']}")
                # The fish is still under the pointer: drag it home.
                self.drag(corner, fish)
                back = self.settled_window()
                self.assertEqual(origin(back), home)
                self.assertTrue(program.running())

    def test_release_far_away_ends_the_drag(self):
        program, window = self.start()
        home = origin(window)
        fish = client_point(window, *FISH_CENTRE)
        far = (fish[0] + 400, fish[1] + 300)
        # One jump and an immediate release: the pointer is far outside where the window was.
        self.bench.move(*fish)
        self.bench.press()
        self.bench.xdotool("mousemove", *far, "mouseup", 1)
        after = self.settled_window()
        # Later moves, over the fish and away, leave the window where the drag ended.
        new_fish = client_point(after, *FISH_CENTRE)
        for point in [new_fish, (new_fish[0] + 50, new_fish[1] - 40), (10, 10), (900, 700)]:
            self.bench.move(*point)
        final = self.settled_window()
        self.assertEqual(final["rect"], after["rect"], "moves without the button drag nothing")
        self.assertEqual(moved(after, home), (far[0] - fish[0], far[1] - fish[1]),
                         "the captured move before the release is followed")
        self.assertTrue(program.running())


if __name__ == "__main__":
    unittest.main()
