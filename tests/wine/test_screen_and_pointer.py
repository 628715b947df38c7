"""The window on a desktop smaller than itself, dragged off the screen's edges and back,
a drag whose button is released far from where the window was, and a drag whose press the
program handles only after the pointer has moved on."""
import unittest

from harness.clicks import rest_drag
from harness.ink import ink_count
from harness.layout import COUNTER, FISH_CENTRE, client_point
from harness.program_case import ProgramCase
from harness.reliability_helpers import knock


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
    def drag(self, start, end, home, offset, steps=20):
        """Presses at start, moves the pointer to end in steps and, once the window has
        come to rest with its origin `offset` from `home`, releases there."""
        self.bench.move(*start)
        self.bench.press()
        for i in range(1, steps + 1):
            self.bench.move(start[0] + (end[0] - start[0]) * i // steps,
                            start[1] + (end[1] - start[1]) * i // steps)
        rest_drag(self.bench, (home[0] + offset[0], home[1] + offset[1]))
        self.bench.release()

    def window_at(self, home, offset):
        """The window once its origin is `offset` from `home` (generous timeout)."""
        want = (home[0] + offset[0], home[1] + offset[1])
        found = []

        def there():
            found[:] = self.bench.windows()
            return found and origin(found[0]) == want
        try:
            self.bench.wait_until(there, timeout=15, interval=0.1,
                                  what=f"the window at {want}")
        except AssertionError:
            self.fail(f"the window is at {origin(found[0]) if found else None}, "
                      f"expected {want}")
        return found[0]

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
                offset = (corner[0] - fish[0], corner[1] - fish[1])
                self.drag(fish, corner, home, offset)
                out = self.window_at(home, offset)
                left, top, right, bottom = out["rect"]
                self.assertTrue(right > 1024 and bottom > 768 if corner[0] > 512 else
                                left < 0 and top < 0, f"partly off the screen: {out['rect']}")
                # The fish is still under the pointer: drag it home.
                self.drag(corner, fish, home, (0, 0))
                self.window_at(home, (0, 0))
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
        jump = (far[0] - fish[0], far[1] - fish[1])
        after = self.window_at(home, jump)  # the captured move before the release
        # Later moves, over the fish and away, leave the window where the drag ended: a
        # drag after them starts from there.
        new_fish = client_point(after, *FISH_CENTRE)
        for point in [new_fish, (new_fish[0] + 50, new_fish[1] - 40), (10, 10), (900, 700)]:
            self.bench.move(*point)
        self.drag(new_fish, (new_fish[0] - 30, new_fish[1] - 20), home,
                  (jump[0] - 30, jump[1] - 20), steps=3)
        self.window_at(home, (jump[0] - 30, jump[1] - 20))
        self.assertTrue(program.running())

    def test_press_and_moves_handled_late_still_follow_the_pointer_exactly(self):
        # Press, moves and release in one burst: the program handles the press when the
        # pointer is already far on, so only the position the press carried gives the
        # offset that keeps the fish under the pointer.
        program, window = self.start()
        home = origin(window)
        fish = client_point(window, *FISH_CENTRE)
        self.bench.move(*fish)
        path = [(fish[0] + 40 * i, fish[1] + 15 * i) for i in range(1, 6)]
        burst = ["mousedown", 1]
        for point in path:
            burst += ["mousemove", *point]
        self.bench.xdotool(*burst)
        end = path[-1]
        offset = (end[0] - fish[0], end[1] - fish[1])
        rest_drag(self.bench, (home[0] + offset[0], home[1] + offset[1]))
        self.bench.release()
        self.window_at(home, offset)
        self.assertTrue(program.running())


if __name__ == "__main__":
    unittest.main()
