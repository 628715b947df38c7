"""Reads the counter: the digits shown after "今日功德：", each glyph compared by its shape
with the label font's digits rendered apart from the program."""
import subprocess
from functools import lru_cache

from . import bench as benchmod
from .ink import ink_mask, inked_runs
from .layout import COUNTER

LABEL_FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
LABEL_FONT_PIXELS = 19  # 14 pt at 96 dpi
# The reference digits' canvas in pixels: "0 1 … 9" at LABEL_FONT_PIXELS with room around.
REFERENCE_SIZE = (200, 30)

# A glyph's shape: its ink box cut into a grid of SHAPE_COLUMNS × SHAPE_ROWS cells, each the
# fraction of SHAPE_SAMPLES² points in it that are ink. Coarse enough that the program's
# glyphs and the reference's, a pixel apart in width or placing, fall on the same grid.
SHAPE_COLUMNS, SHAPE_ROWS, SHAPE_SAMPLES = 6, 10, 4

PREFIX_GLYPHS = 5  # 今 日 功 德 ：
# A glyph reads as its nearest digit when their squared distance (summed over the 60
# cells) is at most this; farther from every digit (a box for a missing glyph, a smear),
# it reads as "?". It only guards against such ink: the nearest digit decides, and the
# closest pair of reference digits (0 and 9) lies about 5 apart.
MAX_SHAPE_DISTANCE = 6.0


def _shape(mask, x0, x1, cols=SHAPE_COLUMNS, rows=SHAPE_ROWS, samples=SHAPE_SAMPLES):
    """The glyph's ink box resampled to a small grid of ink fractions, so glyphs from
    different renderers compare by shape."""
    inked_rows = [y for y, row in enumerate(mask) if any(row[x0:x1])]
    y0, y1 = inked_rows[0], inked_rows[-1] + 1
    grid = []
    for gy in range(rows):
        for gx in range(cols):
            hits = 0
            for sy in range(samples):
                y = int(y0 + (y1 - y0) * (gy + (sy + 0.5) / samples) / rows)
                for sx in range(samples):
                    x = int(x0 + (x1 - x0) * (gx + (sx + 0.5) / samples) / cols)
                    hits += mask[y][x]
            grid.append(hits / samples ** 2)
    return grid


@lru_cache(maxsize=1)
def _digit_shapes():
    # The label font rendered by FreeType without smoothing, as GDI draws it under Wine.
    w, h = REFERENCE_SIZE
    data = subprocess.run(
        ["convert", "-size", f"{w}x{h}", "xc:white", "-fill", "black", "-font", LABEL_FONT,
         "-pointsize", str(LABEL_FONT_PIXELS), "+antialias", "-gravity", "west",
         "-annotate", "+2+0", " ".join("0123456789"), "-depth", "8", "rgb:-"],
        capture_output=True, check=True).stdout
    mask = ink_mask(benchmod.Image(w, h, data))
    runs = inked_runs(mask)
    if len(runs) != 10:
        raise benchmod.BenchError(f"rendered digits split into {len(runs)} glyphs")
    return {d: _shape(mask, *run) for d, run in zip("0123456789", runs)}


def dark_on_light(image):
    """The image as dark text on a light ground: light text on a dark ground (a dark
    colour scheme) turned over, by the ground at its top-left corner."""
    if sum(image.pixel(0, 0)) >= 3 * 128:
        return image
    return benchmod.Image(image.width, image.height, bytes(255 - b for b in image.data))


def counter_digits(client_image, box=COUNTER):
    """The digits shown after "今日功德：" in a client shot: "" at start, "1" after one
    knock, in any colour scheme. A glyph that looks like no digit reads as "?". `box`: the
    counter's box in the shot's pixels."""
    mask = ink_mask(dark_on_light(client_image.crop(*box)))
    runs = inked_runs(mask)
    if len(runs) < PREFIX_GLYPHS:
        raise benchmod.BenchError(f"the counter shows {len(runs)} glyphs, fewer than its "
                                  f"text \"今日功德：\"")
    text = ""
    for run in runs[PREFIX_GLYPHS:]:
        shape = _shape(mask, *run)
        distance, digit = min((sum((a - b) ** 2 for a, b in zip(shape, ref)), d)
                              for d, ref in _digit_shapes().items())
        text += digit if distance <= MAX_SHAPE_DISTANCE else "?"
    return text


def wait_for_count(bench, grab, window, digits, timeout=5, box=COUNTER):
    """Waits until the counter shows `digits`; fails with what it showed last. A counter
    not drawn yet (a window just shown) is waited for like any other reading."""
    seen = []

    def shows():
        try:
            seen.append(counter_digits(grab.client(window), box))
        except benchmod.BenchError as not_drawn:
            seen.append(str(not_drawn))
            return False
        return seen[-1] == digits

    try:
        bench.wait_until(shows, timeout=timeout, what=f"counter {digits!r}")
    except benchmod.BenchError:
        raise benchmod.BenchError(
            f"the counter shows {seen[-1]!r}, expected {digits!r} within {timeout} s")
