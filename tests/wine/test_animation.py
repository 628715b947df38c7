"""The swing of the stick and the float of "功德 +1" after a knock, seen on the screen."""
import unittest

from harness.knock_view import knock_seen, plus_one_marks, stick_angle, stick_moves, watch_knock
from harness.layout import KNOCK_AREA
from harness.program_case import ProgramCase
from harness.x_screen import FastGrab, watch

REST, TOUCH, STEP = -50, -20, 10
ANGLE_TOLERANCE = 4  # degrees: the ball end is measured from its pixels


class Animation(ProgramCase):
    def near_step(self, angle):
        """The swing angle (-50, -40, ... -20) that a measured angle shows, or None."""
        for step in range(REST, TOUCH + 1, STEP):
            if angle is not None and abs(angle - step) <= ANGLE_TOLERANCE:
                return step
        return None

    def test_swing_steps_the_stick_onto_the_fish_and_back_to_rest(self):
        program, w = self.start()
        with FastGrab(self.bench) as grab:
            for knock in ("first", "second"):
                with self.subTest(knock=knock):
                    frames = watch_knock(self.bench, grab, w, seconds=1.0)
                    angles = [stick_angle(f) for _, f in frames]
                    steps = [self.near_step(a) for a in angles]
                    self.assertEqual(steps[0], REST, f"before the click: {angles[0]}")
                    self.assertNotIn(None, steps, f"angles off the 10-degree steps: {angles}")
                    swing = [s for i, s in enumerate(steps)
                             if s != REST and (i == 0 or steps[i - 1] != s)]
                    # A frame lasts one timer tick; a sampler may miss some, never all of them.
                    self.assertTrue(swing, f"the stick never left its rest: {angles}")
                    self.assertEqual(swing, sorted(swing), "the stick swings down only")
                    self.assertEqual(len(swing), len(set(swing)), f"one swing: {swing}")
                    self.assertEqual(steps[-1], REST, "the stick is back at rest")

    def test_plus_one_rises_while_it_fades_and_starts_again_on_the_next_knock(self):
        program, w = self.start()
        with FastGrab(self.bench) as grab:
            for knock in ("first", "second"):
                with self.subTest(knock=knock):
                    frames = watch_knock(self.bench, grab, w, seconds=1.0)
                    seen = knock_seen(frames)
                    self.assertEqual(seen.problems(), [])
                    moves = stick_moves(frames)
                    marks = [m for m in plus_one_marks(
                        [f for f, n in zip(frames, moves) if n == 0], frames[0][1]) if m]
                    tops = [m.top for m in marks]
                    ink = [m.ink for m in marks]
                    self.assertEqual(tops, sorted(tops, reverse=True), "it only rises")
                    # One pixel a tick: at most 16 in all (ticks the sampler missed skip).
                    self.assertLessEqual(tops[0] - tops[-1], 16, f"rose too far: {tops}")
                    self.assertEqual(ink, sorted(ink, reverse=True), "it only fades")
                    self.assertLess(ink[-1], ink[0] / 4, f"it fades out: {ink}")
                    # Once gone it stays gone until the next knock: half a second of shots
                    # (some hundred float ticks) show nothing of it.
                    later = watch(grab, w, KNOCK_AREA, 0.5)
                    self.assertEqual([m for m in plus_one_marks(later, frames[0][1]) if m],
                                     [], "\"功德 +1\" came back without a knock")

    def test_after_a_long_rest_the_next_knock_floats_as_the_first(self):
        """Once hidden, the label's timer sleeps; the next knock must wake it."""
        program, w = self.start()
        with FastGrab(self.bench) as grab:
            seen = []
            for knock in ("first", "after the rest"):
                with self.subTest(knock=knock):
                    frames = watch_knock(self.bench, grab, w, seconds=1.0)
                    seen.append(knock_seen(frames))
                    self.assertEqual(seen[-1].problems(), [])
                    # It ends where it started: the label hidden, the stick at rest.
                    self.assertEqual(frames[-1][1].diff_count(frames[0][1]), 0)
                    if knock == "first":
                        # Several seconds at rest, all of them looking the same.
                        rest = watch(grab, w, KNOCK_AREA, 4.0)
                        self.assertEqual(len(rest), 1, "something moved while at rest")
                        self.assertEqual(rest[0][1].diff_count(frames[0][1]), 0)
            first, again = seen
            if first.label_first is None or again.label_first is None:
                return  # already reported above
            # Seen as the first time (a sampled shot may come a tick later or earlier).
            for name in ("top", "bottom"):
                self.assertLessEqual(abs(getattr(again.label_first, name)
                                         - getattr(first.label_first, name)), 2, name)
            self.assertLessEqual(abs(again.label_highest_top - first.label_highest_top), 3)
            self.assertTrue(program.running())


if __name__ == "__main__":
    unittest.main()
