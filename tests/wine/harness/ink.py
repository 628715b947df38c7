"""Reads text in shots as ink: which pixels are text or outline against the light
background of the window and its menu, and where runs of inked columns (glyphs) lie."""

# A pixel is ink when its mean channel is below this. The button face behind the labels
# and menu items is a light grey and the text black: about the mid-point keeps a glyph's
# strokes and leaves out a faint smoothed fringe, whichever renderer drew it.
INK_LEVEL = 160


def is_ink(rgb):
    """Text and outline pixels: clearly darker than the button-face background."""
    return sum(rgb) < 3 * INK_LEVEL


def ink_count(image, box):
    return image.count(is_ink, box)


def ink_mask(image):
    """Rows of booleans: whether each pixel is ink."""
    return [[is_ink(image.pixel(x, y)) for x in range(image.width)]
            for y in range(image.height)]


def inked_runs(mask):
    """Runs of columns holding ink as (start, end): one run per glyph of a line of text."""
    width = len(mask[0]) if mask else 0
    inked = [any(row[x] for row in mask) for x in range(width)]
    runs, x = [], 0
    while x < width:
        if inked[x]:
            start = x
            while x < width and inked[x]:
                x += 1
            runs.append((start, x))
        else:
            x += 1
    return runs
