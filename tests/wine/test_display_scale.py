"""The window at the display's scale (the prefix's LogPixels): laid out in 96-dpi units and
drawn at dpi / 96, so it reads and works as at 96 dpi, only larger."""
import unittest

from harness import bench as benchmod
from harness.clicks import click_at, click_client, rest_drag
from harness.counter_reading import wait_for_count
from harness.ink import is_ink
from harness.knock_view import is_text_pixel
from harness.layout import (COUNTER, FISH_CENTRE, KNOCK_AREA, PLUS_ONE_COLUMN, STICK_SWING,
                            client_point)
from harness.program_case import ProgramCase
from harness.x_screen import FastGrab, watch

CLIENT_96 = (346, 239)  # inside Wine's frame at 96 dpi, for the outer 352 x 264
PLUS_ONE_START, PLUS_ONE_END = 72, 56  # its top over the float, one unit a tick
DPI_CHANGE = benchmod.WIN_DIR / "dpi_change.exe"


def size(rect):
    return rect[2] - rect[0], rect[3] - rect[1]


class ScaleAt96dpi(ProgramCase):
    dpi = 96  # the prefix's
    window_dpi = None  # the window's, when it differs from the prefix's

    @property
    def drawn_dpi(self):
        return self.window_dpi or self.dpi

    def dev(self, value):
        """A 96-dpi position or length in device pixels, rounded halves up."""
        return (value * self.drawn_dpi + 48) // 96

    def dev_box(self, box):
        return tuple(self.dev(v) for v in box)

    def dev_point(self, w, point):
        return client_point(w, *(self.dev(v) for v in point))

    @property
    def scale(self):
        return self.drawn_dpi / 96

    def expected_place(self, width, height):
        return [(1024 - width) // 2, (768 - height) // 2]

    def assert_client_size(self, client):
        self.assertEqual(client, self.dev_box(CLIENT_96), "the client area scaled")

    def test_outer_size_client_area_and_centre(self):
        program, w = self.start()
        width, height = size(w["rect"])
        # The frame is drawn at the DPI too; Wine keeps its borders' 3 px.
        tolerance = 4 * self.scale
        self.assertLessEqual(abs(width - 352 * self.scale), tolerance, f"outer {w['rect']}")
        self.assertLessEqual(abs(height - 264 * self.scale), tolerance, f"outer {w['rect']}")
        self.assert_client_size(size(w["client"]))
        self.assertEqual(w["rect"][:2], self.expected_place(width, height))

    def test_fish_knocks_where_it_shows_and_the_counter_reads_in_full(self):
        program, w = self.start()
        counter = self.dev_box(COUNTER)
        with FastGrab(self.bench) as grab:
            if self.drawn_dpi != 96:
                # Where the fish's centre would be unscaled is blank now: no knock. The
                # knock on the drawn fish that follows is then the first.
                click_client(self.bench, w, *FISH_CENTRE)
            for count, point in [("1", FISH_CENTRE), ("2", (232, 150))]:
                click_at(self.bench, *self.dev_point(w, point))
                wait_for_count(self.bench, grab, w, count, box=counter)
            shot = grab.client(w)
        shot.save(benchmod.artifact(f"window-{type(self).__name__}.png"))
        box = shot.crop(*counter)
        edges = ([(x, 0) for x in range(box.width)] + [(x, box.height - 1) for x in range(box.width)]
                 + [(0, y) for y in range(box.height)] + [(box.width - 1, y) for y in range(box.height)])
        touching = [p for p in edges if is_ink(box.pixel(*p))]
        self.assertEqual(touching, [], "the counter's text is cut at its box's edges")
        rows = [y for y in range(box.height)
                if any(is_ink(box.pixel(x, y)) for x in range(box.width))]
        # 14 pt at the DPI: the CJK glyphs' ink is most of the font's height.
        self.assertGreaterEqual(rows[-1] - rows[0] + 1, 0.7 * 19 * self.scale,
                                "the counter's text is drawn at 14 pt at the DPI")

    def test_plus_one_rises_its_sixteen_steps_scaled(self):
        program, w = self.start()
        area = self.dev_box(KNOCK_AREA)
        column = self.dev_box(PLUS_ONE_COLUMN)
        swing = self.dev_box(STICK_SWING)

        def sub(frame, box):
            return frame.crop(box[0] - area[0], box[1] - area[1], box[2], box[3])

        with FastGrab(self.bench) as grab:
            frames = watch(grab, w, area, 1.0, lambda: click_at(
                self.bench, *self.dev_point(w, FISH_CENTRE)))
        rest = frames[0][1]
        base = sub(rest, column)
        tops = []
        for _, frame in frames:
            if sub(frame, swing).diff_count(sub(rest, swing)):
                continue  # the stick crosses the label's column during the swing
            shot = sub(frame, column)
            rows = [y for y in range(shot.height) if any(
                is_text_pixel(shot.pixel(x, y), base.pixel(x, y)) for x in range(shot.width))]
            if rows:
                tops.append(column[1] + rows[0])
        self.assertTrue(tops, "\"功德 +1\" never appeared")
        self.assertEqual(tops, sorted(tops, reverse=True), f"it only rises: {tops}")
        # Every top it shows is one of the 17 scaled positions, at the same distance
        # above its ink's top (the sampler may miss some).
        positions = [self.dev(t) for t in range(PLUS_ONE_END, PLUS_ONE_START + 1)]
        offsets = [tops[0] - p for p in positions if 0 <= tops[0] - p < self.dev(24)]
        fitting = [k for k in offsets if all(t - k in positions for t in tops)]
        self.assertTrue(fitting, f"tops {tops} are not on the scaled steps {positions}")
        rise = self.dev(PLUS_ONE_START) + fitting[0] - tops[-1]
        self.assertLessEqual(rise, 16 * self.scale, f"rose too far: {tops}")
        # Faint at the end, so the last steps may go unseen; most of the rise shows.
        self.assertGreaterEqual(rise, self.dev(PLUS_ONE_START) - self.dev(PLUS_ONE_END + 4),
                                f"rose too little: {tops}")

    def test_dragging_moves_the_window_exactly_with_the_pointer(self):
        program, w = self.start()
        before = w["rect"]
        x, y = self.dev_point(w, FISH_CENTRE)
        self.bench.move(x, y)
        self.bench.press()
        steps = [(7 * i, -5 * i) for i in range(1, 7)]
        for dx, dy in steps:
            self.bench.move(x + dx, y + dy)
        dx, dy = steps[-1]
        rest_drag(self.bench, (before[0] + dx, before[1] + dy))
        self.bench.release()
        expected = [before[0] + dx, before[1] + dy, before[2] + dx, before[3] + dy]
        self.bench.wait_until(lambda: self.bench.wait_window()["rect"] == expected, timeout=5,
                              what=f"the window at {expected}")


class ScaleAt144dpi(ScaleAt96dpi):
    dpi = 144


class ScaleAt192dpi(ScaleAt96dpi):
    dpi = 192


class ScaleChangedTo192dpi(ScaleAt96dpi):
    """Started at 96 dpi, then told its window has 192 (moved to another monitor): it
    lays itself out anew there, in the rectangle it was given about the same centre."""
    window_dpi = 192

    def start(self, exe=None, **kwargs):
        program = self.bench.start(DPI_CHANGE, args=[str(self.window_dpi)])
        window = self.bench.wait_until(
            lambda: next((w for w in self.bench.windows() if w["visible"]
                          and size(w["client"]) != CLIENT_96), None),
            timeout=30, what="the window at its new DPI")
        return program, window

    def expected_place(self, width, height):
        left, top = (1024 - 352) // 2, (768 - 264) // 2  # where it was at 96 dpi
        return [left + int((352 - width) / 2), top + int((264 - height) / 2)]

    def assert_client_size(self, client):
        # Wine still draws the frame at the display's 96 dpi, thinner than the 192-dpi
        # one the size was made for: the client area is that much taller.
        width, height = self.dev_box(CLIENT_96)
        self.assertEqual(client[0], width, "the client area scaled")
        self.assertGreaterEqual(client[1], height, "the client area scaled")


if __name__ == "__main__":
    unittest.main()
