"""The engine's pointer events in a real window, as the kit hands them on: the press,
move, release and click sequence with positions in the control's box, hit testing by
visible pixels, drags that never click, the right button, capture and leaving."""
import unittest

from harness.engine_helpers import CLICK, DOWN, MOVED, RIGHT, STATE, UP, HostCase

# The fish: a 100x100 picture at client (30, 20), opaque on its left half only, over a
# label "base" that takes the pointer; "cover" lies on the fish's lower left and takes none.
FISH_BOX = (30, 20)
BASE_BOX = (10, 10)
ON_FISH = (50, 40)
UNDER_COVER = (50, 90)
CLEAR_PART = (110, 40)
OUTSIDE_WINDOW = (600, 100)  # client coordinates beyond the host's right edge
BARE = (300, 200)  # no control here


def half_opaque(x, y):
    return (120, 70, 30, 255) if x < 50 else (0, 0, 0, 0)


def relative(point, box):
    return point[0] - box[0], point[1] - box[1]


def presses(events, control):
    """The button events of one control as (code, a1, a2)."""
    return [(e.code, e.a1, e.a2) for e in events
            if e.control == control and e.code in (DOWN, UP, CLICK, RIGHT)]


def states(events):
    return [(e.control, e.a1) for e in events if e.code == STATE]


class EnginePointer(HostCase):
    def setUp(self):
        super().setUp()
        self.park_pointer()
        fish = self.picture("fish.png", 100, 100, half_opaque)
        self.run = self.start_host("client", 346, 239,
                                   "label", "base", "base", *BASE_BOX, 160, 130, 255, 1,
                                   "picture", "fish", fish, *FISH_BOX, 100, 100, 0, 255, 1,
                                   "label", "cover", "cover", 30, 70, 50, 40, 255, 0)
        self.run.settled_shot()

    def move(self, point):
        self.run.move(point)

    def settle(self):
        """Lets the host log whatever the last input caused."""
        self.run.quiet()

    def test_click_goes_to_the_top_control_with_a_visible_pixel(self):
        cases = [  # where, point, control that gets it, its box
            ("opaque part of the fish", ON_FISH, "fish", FISH_BOX),
            ("fish under a control without pointer input", UNDER_COVER, "fish", FISH_BOX),
            ("clear part of the fish: the control below", CLEAR_PART, "base", BASE_BOX),
        ]
        for where, point, control, box in cases:
            with self.subTest(where):
                self.move(BARE)
                self.settle()
                mark = self.run.mark()
                self.run.click(point)
                events = self.run.wait_event(control, CLICK, since=mark)
                x, y = relative(point, box)
                self.assertEqual(presses(events, control), [(DOWN, x, y), (UP, x, y), (CLICK, x, y)])
                others = {e.control for e in events if e.code in (DOWN, UP, CLICK)} - {control}
                self.assertEqual(others, set(), "only one control gets the press")
                self.assertIn((control, 1), states(events), "it is told it has the pointer")

    def test_every_click_of_a_double_click_clicks(self):
        self.move(ON_FISH)
        self.settle()
        mark = self.run.mark()
        self.bench.xdotool("click", "--repeat", 2, "--delay", 60, 1)
        self.bench.wait_until(lambda: len([e for e in self.run.events(mark) if e.code == CLICK]) >= 2,
                              timeout=5, what=f"two clicks; got {self.run.events(mark)}")
        self.settle()
        codes = [c for c, _, _ in presses(self.run.events(mark), "fish")]
        self.assertEqual(codes, [DOWN, UP, CLICK] * 2)

    def test_moves_report_positions_in_the_box(self):
        self.move(ON_FISH)
        self.settle()
        mark = self.run.mark()
        target = (ON_FISH[0] + 7, ON_FISH[1] + 11)
        self.move(target)
        self.run.wait_event("fish", MOVED, since=mark)
        self.settle()
        events = self.run.events(mark)
        moved = [(e.a1, e.a2) for e in events if e.control == "fish" and e.code == MOVED]
        self.assertEqual(moved[-1], relative(target, FISH_BOX))

    def test_only_a_press_that_stays_within_the_drag_distance_clicks(self):
        cases = [  # name, way the pointer goes between press and release, clicks
            ("still", [], True),
            ("two pixels aside", [(2, 1)], True),
            ("dragged and released there", [(20, 0)], False),
            ("dragged and brought back", [(20, 0), (0, 0)], False),
            ("dragged outside the window and back", [(OUTSIDE_WINDOW[0] - ON_FISH[0], 0), (0, 0)],
             False),
        ]
        for name, way, clicks in cases:
            with self.subTest(name):
                self.move(ON_FISH)
                self.settle()
                mark = self.run.mark()
                self.bench.press()
                for dx, dy in way:
                    self.move((ON_FISH[0] + dx, ON_FISH[1] + dy))
                self.bench.release()
                self.run.wait_event("fish", UP, since=mark)
                self.settle()
                codes = [c for c, _, _ in presses(self.run.events(mark), "fish")]
                self.assertEqual(codes, [DOWN, UP, CLICK] if clicks else [DOWN, UP])

    def test_capture_keeps_moves_and_release_coming_outside_the_window(self):
        self.move(ON_FISH)
        self.settle()
        mark = self.run.mark()
        self.bench.press()
        self.move(OUTSIDE_WINDOW)
        self.run.wait_event("fish", MOVED, since=mark)
        self.bench.release()
        events = self.run.wait_event("fish", UP, since=mark)
        self.settle()
        events = self.run.events(mark)
        outside = relative(OUTSIDE_WINDOW, FISH_BOX)
        moved = [(e.a1, e.a2) for e in events if e.control == "fish" and e.code == MOVED]
        self.assertIn(outside, moved, "moves outside the window still come to the fish")
        self.assertEqual(presses(events, "fish"), [(DOWN, *relative(ON_FISH, FISH_BOX)),
                                                   (UP, *outside)])
        self.assertEqual(states(events)[-1], ("fish", 0), "released outside: it lost the pointer")

    def test_right_button_reports_its_own_event_only(self):
        mark = self.run.mark()
        self.run.click(ON_FISH, button=3)
        events = self.run.wait_event("fish", RIGHT, since=mark)
        self.settle()
        events = self.run.events(mark)
        self.assertEqual(presses(events, "fish"), [(RIGHT, *relative(ON_FISH, FISH_BOX))])

    def test_pointer_state_follows_the_pointer_across_controls_and_out(self):
        path = [  # where the pointer goes, the state events that must follow
            ("onto the fish", ON_FISH, [("fish", 1)]),
            ("onto the clear part", CLEAR_PART, [("fish", 0), ("base", 1)]),
            ("back onto the fish under the cover", UNDER_COVER, [("base", 0), ("fish", 1)]),
            ("out of the window", OUTSIDE_WINDOW, [("fish", 0)]),
        ]
        self.move(BARE)
        self.settle()
        for where, point, expected in path:
            with self.subTest(where):
                mark = self.run.mark()
                self.move(point)
                last_control, last_state = expected[-1]
                self.bench.wait_until(lambda: (last_control, last_state) in
                                      states(self.run.events(mark)),
                                      timeout=5, what=f"{expected} after moving {where}")
                self.settle()
                self.assertEqual(states(self.run.events(mark)), expected)


if __name__ == "__main__":
    unittest.main()
