"""The engine's drawing in a real window: turned and fitted pictures (also from work begun
ahead of their creation), opacities of pictures and labels, bad pictures, and repaints
after property writes."""
import math
import unittest

from harness.engine_helpers import HostCase, dark, grey_level, solid

BLACK = (0, 0, 0, 255)
CLEAR = (0, 0, 0, 0)


def bar_from_centre(x, y):
    """A 100x100 picture: an opaque bar from the centre to the right edge."""
    return BLACK if x >= 50 and 45 <= y < 55 else CLEAR


def box_of(shot, predicate, box):
    """The smallest (left, top, width, height) holding every pixel that matches, in box."""
    left, top, w, h = box
    xs, ys = [], []
    for y in range(top, top + h):
        for x in range(left, left + w):
            if predicate(shot.pixel(x, y)):
                xs.append(x)
                ys.append(y)
    if not xs:
        return None
    return min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1


def near(a, b, tolerance=12):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


class EngineDrawing(HostCase):
    def test_turned_picture_points_the_way_of_its_angle(self):
        # Positive angles turn clockwise on screen: +30 ends below the centre, -30 above.
        angles = [0, 30, -30, 90, 180]
        bar = self.picture("bar.png", 100, 100, bar_from_centre)
        items = ["client", 120 * len(angles), 120]
        for i, angle in enumerate(angles):
            items += ["picture", f"bar{i}", bar, 10 + 120 * i, 10, 100, 100, angle, 255, 0]
        shot = self.start_host(*items).settled_shot()
        background = shot.pixel(2, 2)
        for i, angle in enumerate(angles):
            with self.subTest(angle=angle):
                cx, cy = 10 + 120 * i + 50, 10 + 50

                def at(degrees, r=40):
                    a = math.radians(degrees)
                    return shot.pixel(round(cx + r * math.cos(a)), round(cy + r * math.sin(a)))

                self.assertTrue(dark(at(angle)), f"the bar's end at {angle} degrees: {at(angle)}")
                self.assertTrue(near(at(angle + 180), background), "nothing opposite the bar")
                if angle % 180:
                    self.assertTrue(near(at(-angle), background),
                                    f"turned the wrong way: the mirror at {-angle} is drawn")

    def test_picture_and_label_opacities(self):
        square = self.picture("square.png", 40, 40, solid(BLACK))
        levels = [255, 128, 0]
        items = ["client", 300, 120]
        for i, level in enumerate(levels):
            items += ["picture", f"square{level}", square, 10 + 100 * i, 10, 40, 40, 0, level, 0,
                      "label", f"label{level}", "功德 +1", 10 + 100 * i, 70, 90, 30, level, 0]
        shot = self.start_host(*items).settled_shot()
        background = grey_level(shot.pixel(2, 2))

        def darkest_in_label(i):
            return min(grey_level(shot.pixel(x, y))
                       for y in range(70, 100) for x in range(10 + 100 * i, 100 + 100 * i))

        full_label = background - darkest_in_label(0)
        self.assertGreater(full_label, 0.8 * background, "an opaque label's strokes are dark")
        for i, level in enumerate(levels):
            with self.subTest(transparency=level):
                expected = background * (255 - level) / 255
                self.assertAlmostEqual(grey_level(shot.pixel(30 + 100 * i, 30)), expected,
                                       delta=6, msg="the picture's alpha times transparency")
                ink = background - darkest_in_label(i)
                self.assertAlmostEqual(ink / full_label, level / 255, delta=0.08,
                                       msg="the label's ink scales with its transparency")

    def test_picture_fits_its_box_keeping_aspect_and_centred(self):
        red = (220, 0, 0, 255)
        cases = [  # name, picture size, fitted size in the 100x100 box
            ("wide", (200, 50), (100, 25)),
            ("tall", (50, 200), (25, 100)),
            ("small, scaled up", (20, 10), (100, 50)),
        ]
        items = ["client", 120 * len(cases), 120]
        for i, (name, (w, h), _) in enumerate(cases):
            png = self.picture(f"fit{i}.png", w, h, solid(red))
            items += ["picture", f"fit{i}", png, 10 + 120 * i, 10, 100, 100, 0, 255, 0]
        shot = self.start_host(*items).settled_shot()
        for i, (name, _, (fw, fh)) in enumerate(cases):
            with self.subTest(name):
                left, top = 10 + 120 * i, 10
                found = box_of(shot, lambda p: p[0] > 150 and p[1] < 80,
                               (left - 5, top - 5, 110, 110))
                self.assertIsNotNone(found, "the picture is drawn")
                x, y, w, h = found
                self.assertLessEqual(abs(w - fw), 1, f"fitted width, drawn at {found}")
                self.assertLessEqual(abs(h - fh), 1, f"fitted height, drawn at {found}")
                self.assertLessEqual(abs((x + w / 2) - (left + 50)), 1, "centred across")
                self.assertLessEqual(abs((y + h / 2) - (top + 50)), 1, "centred down")

    def test_bad_picture_fails_its_creation_and_nothing_else(self):
        good = self.picture("good.png", 40, 40, solid(BLACK))
        whole = (self.host_dir / "good.png").read_bytes()
        (self.host_dir / "truncated.png").write_bytes(whole[:len(whole) // 2])
        (self.host_dir / "text.png").write_bytes(b"not a picture at all\n")
        base = "C:\\" + self.host_dir.name + "\\"
        run = self.start_host("client", 200, 60,
                              "picture", "truncated", base + "truncated.png", 10, 10, 40, 40, 0,
                              255, 0,
                              "picture", "text", base + "text.png", 60, 10, 40, 40, 0, 255, 0,
                              "picture", "good", good, 110, 10, 40, 40, 0, 255, 0)
        self.assertEqual(run.lines()[:3], ["failed truncated", "failed text", "created good"])
        shot = run.settled_shot()
        self.assertTrue(run.program.running())
        background = shot.pixel(2, 2)
        self.assertTrue(dark(shot.pixel(130, 30)), "the good picture is drawn")
        for x in (30, 80):
            self.assertTrue(near(shot.pixel(x, 30), background, 0), "a failed one draws nothing")

    def test_picture_with_work_begun_ahead_draws_as_one_made_at_creation(self):
        # Begun ahead for its own box, for a box of another size (the window came up at
        # another DPI than expected) or for another picture: drawn the same every time.
        bar = self.picture("ahead-bar.png", 100, 100, bar_from_centre)
        square = self.picture("ahead-square.png", 40, 40, solid(BLACK))
        cases = [("made at creation", []), ("ahead, its own box", ["ahead", bar, 60, 60]),
                 ("ahead, a box of another size", ["ahead", bar, 45, 50]),
                 ("ahead, another picture", ["ahead", square, 60, 60])]
        items = ["client", 80 * len(cases), 80]
        for i, (_, ahead) in enumerate(cases):
            items += [*ahead, "picture", f"bar{i}", bar, 10 + 80 * i, 10, 60, 60, 30, 255, 0]
        run = self.start_host(*items)
        shot = run.settled_shot()
        self.assertEqual([l for l in run.lines() if l.startswith(("created", "failed", "no work"))],
                         [f"created bar{i}" for i in range(len(cases))])
        made = shot.crop(10, 10, 60, 60)
        self.assertGreater(made.count(dark), 100, "the bar is drawn")
        for i, (name, _) in enumerate(cases[1:], start=1):
            with self.subTest(name):
                self.assertEqual(shot.crop(10 + 80 * i, 10, 60, 60).diff_count(made, threshold=0),
                                 0)

    def test_property_writes_repaint_old_and_new_places(self):
        bar = self.picture("bar.png", 100, 100, bar_from_centre)
        square = self.picture("square.png", 40, 40, solid(BLACK))
        run = self.start_host("client", 340, 200,
                              "picture", "moved", square, 10, 10, 40, 40, 0, 255, 0,
                              "picture", "turned", bar, 120, 10, 100, 100, 0, 255, 0,
                              "picture", "faded", square, 250, 10, 40, 40, 0, 255, 0,
                              "step", 4000, "moved", "top", 140,
                              "step", 4000, "turned", "angle", 90,
                              "step", 4000, "faded", "transparency", 0)
        before = run.settled_shot()
        self.assertFalse([l for l in run.lines() if l.startswith("step")],
                         "the first picture must be taken before the writes")
        self.assertTrue(dark(before.pixel(30, 30)) and dark(before.pixel(270, 30)))
        self.assertTrue(dark(before.pixel(210, 60)))
        run.wait_line("step faded")
        self.assertIn("step moved top 140 -> 140", run.lines())
        self.assertIn("step turned angle 90 -> 90", run.lines())
        self.assertIn("step faded transparency 0 -> 0", run.lines())
        after = run.settled_shot()
        background = after.pixel(2, 2)
        checks = [  # what, point, dark afterwards
            ("the moved picture's old place is cleared", (30, 30), False),
            ("the moved picture shows at its new place", (30, 160), True),
            ("the bar no longer points right", (210, 60), False),
            ("the bar points down", (170, 100), True),
            ("the faded picture is gone", (270, 30), False),
        ]
        for what, (x, y), drawn in checks:
            with self.subTest(what):
                if drawn:
                    self.assertTrue(dark(after.pixel(x, y)), after.pixel(x, y))
                else:
                    self.assertTrue(near(after.pixel(x, y), background, 0), after.pixel(x, y))

    def test_written_title_draws_as_the_same_text_given_at_creation(self):
        # The title goes to the engine in code page 936, whatever the system's code page.
        text = "今日功德：7"
        run = self.start_host("client", 212, 80,
                              "label", "given", text, 10, 10, 192, 24, 255, 0,
                              "label", "written", "今日功德：", 10, 46, 192, 24, 255, 0,
                              "step", 4000, "written", "title", text)
        given = (10, 10, 192, 24)
        written = (10, 46, 192, 24)
        before = run.settled_shot()
        self.assertFalse([l for l in run.lines() if l.startswith("step")],
                         "the first picture must be taken before the write")
        self.assertGreater(before.crop(*given).diff_count(before.crop(*written)), 20)
        run.wait_line("step written")
        after = run.settled_shot()
        self.assertEqual(after.crop(*given).diff_count(after.crop(*written), threshold=0), 0)

    def test_frames_after_a_rest_draw_the_whole_window(self):
        # At rest the engine lets its back buffer go; the next frame, a small write, makes
        # it again, and a paint of the whole window afterwards shows everything as before.
        bar = self.picture("bar.png", 100, 100, bar_from_centre)
        square = self.picture("square.png", 40, 40, solid(BLACK))
        run = self.start_host("client", 340, 200,
                              "picture", "moved", square, 10, 10, 40, 40, 0, 255, 0,
                              "picture", "turned", bar, 120, 10, 100, 100, -30, 255, 0,
                              "label", "text", "今日功德：", 120, 150, 192, 24, 255, 0,
                              "step", 4000, "moved", "top", 140,
                              "step", 5000, "-", "repaint", "-")
        before = run.settled_shot()
        self.assertFalse([l for l in run.lines() if l.startswith("step")],
                         "the first picture must be taken before the write")
        run.wait_line("step repainted")
        after = run.settled_shot()
        self.assertTrue(dark(after.pixel(30, 160)), "the square at its new place")
        # Everything but the square's old and new places is as it was.
        for part in ((60, 0, 280, 200), (0, 60, 60, 70), (0, 190, 60, 10)):
            with self.subTest(part=part):
                self.assertEqual(after.crop(*part).diff_count(before.crop(*part), threshold=0), 0)


if __name__ == "__main__":
    unittest.main()
