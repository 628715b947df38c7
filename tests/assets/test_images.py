"""The stick and wooden-fish pictures: size, format and where they are transparent."""
import os
import unittest

from assetkit import PNG_RGBA, Pixels, luminance, png_header, take_args

ASSETS, = take_args("assets-dir")


class Formats(unittest.TestCase):
    def test_size_and_8bit_rgba(self):
        for name, size in [("stick.png", (500, 500)), ("wooden-fish.png", (762, 544))]:
            with self.subTest(name):
                width, height, depth, colour = png_header(os.path.join(ASSETS, name))
                self.assertEqual((width, height), size)
                self.assertEqual(depth, 8)
                self.assertEqual(colour, PNG_RGBA)


class Stick(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.img = Pixels(os.path.join(ASSETS, "stick.png"))

    def opaque(self):
        img = self.img
        return [(x, y) for y in range(img.height) for x in range(img.width)
                if img.alpha(x, y) > 0]

    def test_left_half_and_corners_are_transparent(self):
        img = self.img
        for y in range(img.height):
            for x in range(img.width // 2):
                self.assertEqual(img.alpha(x, y), 0, f"pixel {x},{y}")
        corners = [(x, y) for x in range(img.width - 40, img.width)
                   for y in list(range(40)) + list(range(img.height - 40, img.height))]
        self.assertTrue(all(img.alpha(x, y) == 0 for x, y in corners))

    def test_only_a_horizontal_band_through_the_centre_is_drawn(self):
        # so that turning about the centre swings the knob like a mallet
        ys = [y for _, y in self.opaque()]
        self.assertLessEqual(max(ys) - min(ys), 64)
        self.assertAlmostEqual((max(ys) + min(ys)) / 2, 250, delta=3)

    def test_shaft_runs_from_centre_to_right_edge(self):
        img = self.img
        for x in range(252, img.width - 3):
            self.assertEqual(img.alpha(x, 250), 255, f"gap in the stick at x={x}")

    def test_knob_is_taller_and_darker_than_the_shaft(self):
        img = self.img
        def column_height(x):
            return sum(1 for y in range(img.height) if img.alpha(x, y) == 255)
        self.assertGreater(column_height(473), 2 * column_height(350))
        knob = sum(luminance(img.at(x, 250)) for x in range(462, 485)) / 23
        shaft = sum(luminance(img.at(x, 250)) for x in range(300, 400)) / 100
        self.assertLess(knob, shaft - 20)

    def test_wood_is_shaded_across_the_shaft(self):
        img = self.img
        column = [luminance(img.at(350, y)) for y in range(img.height) if img.alpha(350, y) == 255]
        self.assertGreater(max(column) - min(column), 60)


class WoodenFish(unittest.TestCase):
    MARGIN = 12

    @classmethod
    def setUpClass(cls):
        cls.img = Pixels(os.path.join(ASSETS, "wooden-fish.png"))

    def test_margins_are_transparent(self):
        img, m = self.img, self.MARGIN
        for y in range(img.height):
            for x in range(img.width):
                if x < m or y < m or x >= img.width - m or y >= img.height - m:
                    self.assertEqual(img.alpha(x, y), 0, f"pixel {x},{y}")

    def test_body_is_mostly_opaque_white(self):
        img = self.img
        white = sum(1 for i in range(0, len(img.data), 4)
                    if img.data[i + 3] == 255 and min(img.data[i:i + 3]) >= 245)
        self.assertGreater(white, img.width * img.height // 5)

    def test_outline_is_dark_from_every_side(self):
        # walking in from each edge, the first opaque pixel belongs to a black outline
        img = self.img
        walks = ([[(x, y) for x in range(img.width)] for y in (200, 250, 400)]
                 + [[(x, y) for x in reversed(range(img.width))] for y in (200, 300, 400)]
                 + [[(x, y) for y in range(img.height)] for x in (200, 381, 560)]
                 + [[(x, y) for y in reversed(range(img.height))] for x in (200, 381, 560)])
        for walk in walks:
            with self.subTest(start=walk[0], end=walk[-1]):
                first = next(i for i, (x, y) in enumerate(walk) if img.alpha(x, y) == 255)
                self.assertLess(luminance(img.at(*walk[first])), 60)
                inside = [luminance(img.at(*p)) for p in walk[first:first + 40]]
                self.assertGreater(max(inside), 225, "no white body behind the outline")

    def test_soft_shadow_surrounds_the_body(self):
        # antialiasing alone leaves a thin rim; a blurred shadow leaves a wide band
        img = self.img
        partial = sum(1 for a in img.alphas() if 8 < a < 240)
        self.assertGreater(partial, 10000)
        below = [img.at(381, y) for y in range(480, 520)]
        self.assertTrue(any(0 < a < 255 and luminance((r, g, b, a)) < 40 for r, g, b, a in below))


if __name__ == "__main__":
    unittest.main()
