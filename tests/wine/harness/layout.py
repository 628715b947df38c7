"""Where the program's controls are, in client pixels of its window at 96 dpi (left, top,
width, height), and the step from a window's client pixels to the screen's."""

FISH = (153, 85, 104, 96)
FISH_CENTRE = (205, 133)
COUNTER = (112, 168, 192, 24)
PLUS_ONE_START = (168, 72, 80, 24)
PLUS_ONE_TOP_RISEN = 56
# Where the stick moves during a swing: above and left of the fish, clear of the
# "功德 +1" label (which turns visible at the same moment).
STICK_SWING = (100, 24, 68, 100)
STICK_PIVOT = (116, 124)  # the stick turns about its picture's centre
KNOCK_AREA = (100, 24, 148, 101)  # holds STICK_SWING and the label's whole rise
PLUS_ONE_COLUMN = (168, 48, 80, 52)  # the label's box from top 48 to 100
# A blank spot of the client area, away from all controls.
BLANK = (330, 12)


def client_point(window, x, y):
    ox, oy = window["clientOrigin"]
    return ox + x, oy + y


def fish_centre_on_screen(window):
    return client_point(window, *FISH_CENTRE)


def box_on_screen(window, box):
    x, y = client_point(window, box[0], box[1])
    return x, y, box[2], box[3]


def rect_box(rect):
    """A (left, top, right, bottom) rectangle as (left, top, width, height)."""
    return rect[0], rect[1], rect[2] - rect[0], rect[3] - rect[1]


def client_box(window):
    """The window's client area on the screen as (left, top, width, height)."""
    c = window["client"]
    return (*window["clientOrigin"], c[2] - c[0], c[3] - c[1])
