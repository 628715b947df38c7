"""The window at the display's scale (the prefix's LogPixels): laid out in 96-dpi units and
drawn at dpi / 96, so it reads and works as at 96 dpi, only larger: clicks, drags, the
keys, the popup, what a screen reader finds and the counter in any colour scheme agree
with what is drawn."""
import unittest

from harness import bench as benchmod
from harness import keyboard_helpers as kh
from harness.clicks import click_at, click_client, rest_drag
from harness.counter_reading import counter_digits, wait_for_count
from harness.ink import is_ink
from harness.knock_view import is_text_pixel
from harness.layout import (BLANK, COUNTER, FISH, FISH_CENTRE, KNOCK_AREA, PLUS_ONE_COLUMN,
                            STICK_SWING, client_point, rect_box)
from harness.popup_menu import MENU_CLASS, menu_rows, wait_menu_closed
from harness.program_case import ProgramCase
from harness.reach import drawing_box, inside, knocks_from_clicks, part_map
from harness.x_screen import FastGrab, watch

CLIENT_96 = (346, 239)  # inside Wine's frame at 96 dpi, for the outer 352 x 264
FRAME_96 = (352 - CLIENT_96[0], 264 - CLIENT_96[1])
FISH_RIGHT_PART = (232, 150)
COUNTER_POINT = (120, 180)  # on the counter, below the fish
# High-contrast black: white text on black buttons.
DARK_SCHEME = {"ButtonFace": "0 0 0", "ButtonText": "255 255 255"}
# A grey scheme whose own text colour reads worse (1.56 : 1) than the stored black (2.22 : 1);
# white reads at 9.44 : 1.
GREY_SCHEME = {"ButtonFace": "70 70 70", "ButtonText": "40 40 40"}
READABLE_CONTRAST = 4.5
# The hit-test grids, in 96-dpi units: over the whole client area, and finer over the
# fish's box, where the fish's edge is.
GRID_STEP, FISH_GRID_STEP = 8, 4
CLICK_GRID_STEP = 32  # the coarse grid of real clicks
PLUS_ONE_START, PLUS_ONE_END = 72, 56  # its top over the float, one unit a tick
DPI_CHANGE = benchmod.WIN_DIR / "dpi_change.exe"


def size(rect):
    return rect[2] - rect[0], rect[3] - rect[1]


def contrast(a, b):
    """The WCAG contrast ratio of two RGB colours."""
    def luminance(rgb):
        lin = [c / 255 / 12.92 if c / 255 <= 0.04045 else ((c / 255 + 0.055) / 1.055) ** 2.4
               for c in rgb]
        return 0.2126 * lin[0] + 0.7152 * lin[1] + 0.0722 * lin[2]
    la, lb = sorted((luminance(a), luminance(b)))
    return (lb + 0.05) / (la + 0.05)


def grid(box, step):
    """The points of a box (left, top, width, height) every `step` pixels, row by row, and
    the number of columns."""
    left, top, width, height = box
    xs = range(left + step // 2, left + width, step)
    return [(x, y) for y in range(top + step // 2, top + height, step) for x in xs], len(xs)


def edge_points(points, parts, columns):
    """The grid's points on either side of each change between fish and not fish, along
    rows and columns."""
    fish = [p == 1 for p in parts]
    edge = set()
    for i in range(len(points)):
        for j in (i + 1 if (i + 1) % columns else None, i + columns):
            if j is not None and j < len(points) and fish[i] != fish[j]:
                edge.update((i, j))
    return [points[i] for i in sorted(edge)]


class ScaleAt96dpi(ProgramCase):
    dpi = 96  # the prefix's
    window_dpi = None  # the window's, when it differs from the prefix's
    # The colour schemes' test restarts Wine three times: read at 96 and 192 dpi, where the
    # labels' sizes differ, not again where only the rounding does.
    reads_colour_schemes = True

    @property
    def drawn_dpi(self):
        return self.window_dpi or self.dpi

    def dev(self, value):
        """A 96-dpi position or length in device pixels, rounded halves up."""
        return (value * self.drawn_dpi + 48) // 96

    def dev_box(self, box):
        return tuple(self.dev(v) for v in box)

    def dev_point(self, w, point):
        """A 96-dpi client point as drawn, on the screen."""
        return client_point(w, *self.dev_client(point))

    def dev_client(self, point):
        """A 96-dpi client point as drawn, in client pixels."""
        return tuple(self.dev(v) for v in point)

    @property
    def scale(self):
        return self.drawn_dpi / 96

    def expected_place(self, width, height):
        return [(1024 - width) // 2, (768 - height) // 2]

    def assert_outer_size(self, width, height, rect):
        # The frame is drawn at the DPI too; Wine keeps its borders' 3 px.
        tolerance = 4 * self.scale
        self.assertLessEqual(abs(width - 352 * self.scale), tolerance, f"outer {rect}")
        self.assertLessEqual(abs(height - 264 * self.scale), tolerance, f"outer {rect}")

    def drawn_on_screen(self, w, box):
        left, top, width, height = self.dev_box(box)
        return [*client_point(w, left, top), width, height]

    def drawn_fish(self, grab, w):
        """The drawn fish's ink box in client pixels, read from the screen once the stick
        rests clear of it (where a knock's swing leaves it)."""
        fish = self.dev_box(FISH)

        def measured():
            shot = grab.client(w)
            box = drawing_box(shot, self.dev_client(FISH_CENTRE),
                              shot.pixel(*self.dev_client(BLANK)))
            return box if inside(box, fish) else None
        return self.bench.wait_until(measured, timeout=10, what="the fish drawn clear of the stick")

    def knocked_once(self, w, grab):
        click_at(self.bench, *self.dev_point(w, FISH_CENTRE))
        wait_for_count(self.bench, grab, w, "1", box=self.dev_box(COUNTER))

    def hit_parts(self, w, points):
        """What a screen reader's hit test names at each client point."""
        return kh.accessibility(self.bench, "hits", w, *(v for p in points for v in p))["hits"]

    def assertNear(self, seen, expected, what, within=2):
        self.assertEqual(len(seen), len(expected), what)
        self.assertTrue(all(abs(a - b) <= within for a, b in zip(seen, expected)),
                        f"{what}: {seen}, drawn at {expected}")

    def test_outer_size_client_area_and_centre(self):
        program, w = self.start()
        width, height = size(w["rect"])
        self.assert_outer_size(width, height, w["rect"])
        # The client area is the 96-dpi one scaled exactly, like the controls in it.
        self.assertEqual(size(w["client"]), self.dev_box(CLIENT_96), "the client area scaled")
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
            # Five times the rise's length: a busy machine may take the click late, and
            # only the shots that differ are kept.
            frames = watch(grab, w, area, 5.0, lambda: click_at(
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

    def test_keys_and_the_popup_open_where_the_fish_is_drawn(self):
        program, w = self.start()
        self.bench.click(*self.dev_point(w, BLANK))  # the window takes the keyboard
        counter = self.dev_box(COUNTER)
        pointer = self.dev_point(w, FISH_RIGHT_PART)
        with FastGrab(self.bench) as grab:
            self.bench.key("space")
            wait_for_count(self.bench, grab, w, "1", box=counter)
            left, top, width, height = self.drawn_fish(grab, w)
            fish_centre = client_point(w, left + width // 2, top + height // 2)
            for count, (name, open_it, at) in enumerate([
                    ("Shift+F10 at the fish's centre", lambda: self.bench.key("shift+F10"),
                     fish_centre),
                    ("the Menu key at the fish's centre", lambda: self.bench.key("Menu"),
                     fish_centre),
                    ("right button at the pointer", lambda: click_at(self.bench, *pointer, 3),
                     pointer)], start=2):
                with self.subTest(name):
                    open_it()
                    menu = self.bench.wait_window(MENU_CLASS, timeout=5)
                    left, top, width, height = rect_box(menu["rect"])
                    rows = menu_rows(grab.grab((left, top, width, height)))
                    self.bench.key("Escape")
                    wait_menu_closed(self.bench)
                    self.assertTrue(program.running(), "Escape in the popup only closes it")
                    self.assertNear((left, top), at, "the popup's corner")
                    self.assertEqual(menu["owner"], w["hwnd"])
                    self.assertEqual(len(rows), 2, f"the two items, text rows {rows}")
                    # The keys reach the window again: one more knock, and no second popup.
                    self.bench.key("Return")
                    wait_for_count(self.bench, grab, w, str(count), box=counter)
                    self.assertEqual(self.bench.windows(MENU_CLASS), [])

    def test_a_screen_reader_finds_the_parts_where_they_are_drawn(self):
        program, w = self.start()
        with FastGrab(self.bench) as grab:
            self.knocked_once(w, grab)
            ink = self.drawn_fish(grab, w)
        points = [self.dev_client(p) for p in (FISH_CENTRE, COUNTER_POINT, BLANK)] + [(-40, -40)]
        found = kh.accessibility(self.bench, "describe", w, *(v for p in points for v in p))
        client = w["client"]
        self.assertEqual(found["self"]["name"], "Sandalby")
        self.assertEqual(found["self"]["role"], kh.ROLE_CLIENT)
        self.assertEqual(found["self"]["location"], [*w["clientOrigin"], client[2], client[3]])
        self.assertEqual(found["childCount"], 2)
        fish, counter = found["children"]
        self.assertEqual((fish["name"], fish["role"], fish["defaultAction"]),
                         ("木鱼", kh.ROLE_PUSH_BUTTON, "敲击"))
        self.assertTrue(fish["state"] & kh.STATE_FOCUSABLE)
        # What is drawn of the fish, not its box.
        self.assertNear(fish["location"], [*client_point(w, ink[0], ink[1]), ink[2], ink[3]],
                        "the fish's place")
        self.assertEqual((counter["name"], counter["role"], counter["defaultAction"]),
                         ("今日功德：1", kh.ROLE_STATIC_TEXT, None))
        self.assertTrue(counter["state"] & kh.STATE_READONLY)
        self.assertNear(counter["location"], self.drawn_on_screen(w, COUNTER),
                        "the counter's place")
        self.assertLessEqual(fish["location"][1] + fish["location"][3], counter["location"][1],
                             "the fish's place ends above the counter's")
        self.assertEqual(found["hit"], {"fish": 1, "counter": 2, "blank": 0, "outside": None})
        self.assertEqual(found["navigate"], {"first": 1, "last": 2, "fishNext": 2,
                                             "counterPrevious": 1, "counterNext": None})

    def test_a_screen_reader_meets_what_a_click_meets(self):
        """The counter's text and the fish's empty corner answer as themselves; then over a
        grid of the whole window and a finer one of the fish's box, the hit test names the
        fish exactly where a real click knocks. The clicks are the coarse grid and the fine
        grid's points on either side of the fish's edge; they are clicked in two runs, those
        the hit test names the fish (each must knock) and the rest (none may), so that the
        knocks counted in each run compare point by point."""
        program, w = self.start()
        counter = self.dev_box(COUNTER)
        with FastGrab(self.bench) as grab:
            self.knocked_once(w, grab)
            shot = grab.client(w)
        text = [(x, y) for y in range(counter[1], counter[1] + counter[3])
                for x in range(counter[0], counter[0] + counter[2])
                if is_ink(shot.pixel(x, y))]
        text_top = min(y for _, y in text)
        text_left, text_right = min(x for x, _ in text), max(x for x, _ in text)
        text_centre = ((text_left + text_right) // 2, (text_top + max(y for _, y in text)) // 2)
        upper_rows = [(x, y) for y in (text_top, text_top + 1, text_top + self.dev(3))
                      for x in range(text_left, text_right + 1, self.dev(16))]
        fish_box = self.dev_box(FISH)
        corner = (fish_box[0] + 1, fish_box[1] + 1)
        named = self.hit_parts(w, [text_centre, *upper_rows, corner])
        self.assertEqual(named[:-1], [2] * (1 + len(upper_rows)),
                         f"the counter's text at {[text_centre, *upper_rows]}")
        self.assertEqual(named[-1], 0, "the fish's box's empty corner is the window")

        client = (0, 0, *size(w["client"]))
        points, columns = grid(client, self.dev(GRID_STEP))
        parts = self.hit_parts(w, points)
        fine, fine_columns = grid(fish_box, self.dev(FISH_GRID_STEP))
        fine_parts = self.hit_parts(w, fine)
        print(f"\n{type(self).__name__}: every {self.dev(GRID_STEP)} px\n"
              f"{part_map(points, parts, columns)}")
        self.assertNotIn(None, parts + fine_parts, "every client point answers")
        clicks = grid(client, self.dev(CLICK_GRID_STEP))[0] + edge_points(fine, fine_parts,
                                                                          fine_columns)
        named = dict(zip(clicks, self.hit_parts(w, clicks)))
        on_fish = [p for p in clicks if named[p] == 1]
        elsewhere = [p for p in clicks if named[p] != 1]
        self.assertTrue(on_fish and elsewhere)
        fish_screen = self.dev_point(w, FISH_CENTRE)
        for name, run, knocks in [("named the fish", on_fish, len(on_fish)),
                                  ("named otherwise", elsewhere, 0)]:
            with self.subTest(name):
                self.assertEqual(knocks_from_clicks(self.bench, w, run, fish_screen), knocks,
                                 f"knocks from clicks at the points {name}: {run}")

    def test_a_screen_reader_hears_the_fish_focused_and_is_let_go_with_the_window(self):
        program, w = self.start()
        heard = kh.accessibility(self.bench, "focus", w)
        self.assertTrue(heard["hook"], "the WinEvent hook")
        self.assertIn(1, heard["focusedChildren"],
                      "activating the window raises the fish's focus event")
        held = kh.accessibility(self.bench, "gone", w)
        self.assertEqual((held["hrBefore"], held["nameBefore"]), (0, "木鱼"))
        self.assertTrue(held["closed"], "the window is gone")
        # A failure (negative), never an answer from the window that is gone.
        self.assertLess(held["hrAfter"], 0, f"held object after the window: {held}")
        self.assertLess(held["locationHrAfter"], 0, f"held object after the window: {held}")
        self.assertIsNone(held["nameAfter"])
        self.assertEqual(program.wait(), 0)

    def knocked_three_times(self):
        """The counter's box after three knocks on the drawn fish, read and shot."""
        program, w = self.start()
        counter = self.dev_box(COUNTER)
        with FastGrab(self.bench) as grab:
            for count in "123":
                click_at(self.bench, *self.dev_point(w, FISH_CENTRE))
                wait_for_count(self.bench, grab, w, count, box=counter)
            shot = grab.client(w).crop(*counter)
        program.kill()
        return shot

    def test_the_counter_reads_in_the_default_a_dark_and_a_grey_colour_scheme(self):
        if not self.reads_colour_schemes:
            self.skipTest("read by ScaleAt96dpi and ScaleAt192dpi")
        default = self.knocked_three_times()
        self.bench.configure(colours=DARK_SCHEME)
        self.addCleanup(self.bench.configure, colours={})
        dark = self.knocked_three_times()
        dark.save(benchmod.artifact(f"counter-dark-{type(self).__name__}.png"))
        self.bench.configure(colours=GREY_SCHEME)
        grey = self.knocked_three_times()
        grey.save(benchmod.artifact(f"counter-grey-{type(self).__name__}.png"))
        for name, shot, ground, ink in [("default", default, None, (0, 0, 0)),
                                        ("dark", dark, (0, 0, 0), (255, 255, 255)),
                                        ("grey, its own text fainter", grey, (70, 70, 70),
                                         (255, 255, 255))]:
            with self.subTest(name):
                self.assertEqual(counter_digits(shot, (0, 0, shot.width, shot.height)), "3")
                if ground:
                    self.assertEqual(shot.pixel(0, 0), ground, "the scheme's button face")
                # The ink's strongest pixels are the text colour itself: black as stored in
                # the default scheme, the scheme's white text on black.
                far = max((abs(sum(shot.pixel(x, y)) - sum(shot.pixel(0, 0))), shot.pixel(x, y))
                          for y in range(shot.height) for x in range(shot.width))
                self.assertNear(far[1], ink, "the text's strongest pixel", within=3)
                self.assertGreaterEqual(contrast(far[1], shot.pixel(0, 0)), READABLE_CONTRAST)


class ScaleAt144dpi(ScaleAt96dpi):
    dpi = 144
    reads_colour_schemes = False


class ScaleAt192dpi(ScaleAt96dpi):
    dpi = 192


class ScaleChangedTo192dpi(ScaleAt96dpi):
    """Started at 96 dpi, then told its window has 192 (moved to another monitor): it
    lays itself out anew there, in the rectangle it was given about the same centre."""
    window_dpi = 192
    reads_colour_schemes = False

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

    def assert_outer_size(self, width, height, rect):
        # Wine still draws the frame at the display's 96 dpi, thinner than the 192-dpi one
        # the suggested size was made for (as Windows 10 1607 leaves it): the window fits
        # itself to that frame around its scaled client area.
        client = self.dev_box(CLIENT_96)
        self.assertEqual((width, height), (client[0] + FRAME_96[0], client[1] + FRAME_96[1]),
                         f"outer {rect}")


if __name__ == "__main__":
    unittest.main()
