"""Helpers for the widget's end-to-end tests: where its controls are, a fast grab of the
screen for the short animations, reading the counter's digits, the popup menu."""
import ctypes
import ctypes.util
import math
import subprocess
import threading
import time
from dataclasses import dataclass
from functools import lru_cache
from typing import NamedTuple

from . import bench as benchmod

# Controls in client pixels: left, top, width, height.
FISH = (153, 85, 104, 96)
FISH_CENTRE = (205, 133)
COUNTER = (112, 168, 192, 24)
PLUS_ONE_START = (168, 72, 80, 24)
PLUS_ONE_TOP_RISEN = 56
# Where the stick moves during a swing: above and left of the fish, clear of the
# "功德 +1" label (which turns visible at the same moment).
STICK_SWING = (100, 24, 68, 100)
# A blank spot of the client area, away from all controls.
BLANK = (330, 12)

MENU_CLASS = "#32768"
LABEL_FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
LABEL_FONT_PIXELS = 19  # 14 pt at 96 dpi


def is_ink(rgb):
    """Text and outline pixels: clearly darker than the button-face background."""
    return sum(rgb) < 3 * 160


def ink_count(image, box):
    return image.count(is_ink, box)


def client_point(window, x, y):
    ox, oy = window["clientOrigin"]
    return ox + x, oy + y


def box_on_screen(window, box):
    x, y = client_point(window, box[0], box[1])
    return x, y, box[2], box[3]


# ----- fast screen grabs

class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int),
                ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
                ("data", ctypes.POINTER(ctypes.c_char)), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


@lru_cache(maxsize=1)
def _xlib():
    lib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    lib.XOpenDisplay.restype = ctypes.c_void_p
    lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    lib.XDefaultRootWindow.restype = ctypes.c_ulong
    lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    lib.XGetImage.restype = ctypes.POINTER(_XImage)
    lib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                              ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    lib.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
    ulong_p, int_p = ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int)
    lib.XQueryPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ulong_p, ulong_p, int_p,
                                  int_p, int_p, int_p, ctypes.POINTER(ctypes.c_uint)]
    return lib


class FastGrab:
    """Grabs a screen box straight from the X server in a few milliseconds (ImageMagick's
    import takes ~100 ms, longer than a whole swing). Use as a context manager."""

    Z_PIXMAP = 2
    ALL_PLANES = 0xFFFFFFFF

    def __init__(self, bench):
        self.lib = _xlib()
        self.display = self.lib.XOpenDisplay(bench.display.encode())
        if not self.display:
            raise benchmod.BenchError(f"cannot open X display {bench.display}")
        self.root = self.lib.XDefaultRootWindow(self.display)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        if self.display:
            self.lib.XCloseDisplay(self.display)
            self.display = None

    def grab(self, box):
        """The screen box (left, top, width, height) as an RGB image."""
        left, top, w, h = box
        img = self.lib.XGetImage(self.display, self.root, left, top, w, h, self.ALL_PLANES,
                                 self.Z_PIXMAP)
        if not img:
            raise benchmod.BenchError(f"XGetImage failed for {box}")
        try:
            x = img.contents
            if x.bits_per_pixel != 32:
                raise benchmod.BenchError(f"unexpected {x.bits_per_pixel} bits per pixel")
            raw = ctypes.string_at(x.data, x.bytes_per_line * h)
        finally:
            self.lib.XDestroyImage(img)
        stride = x.bytes_per_line
        if stride != w * 4:
            raw = b"".join(raw[r * stride:r * stride + w * 4] for r in range(h))
        rgb = bytearray(w * h * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = raw[2::4], raw[1::4], raw[0::4]  # BGRX
        return benchmod.Image(w, h, bytes(rgb))

    def pointer(self):
        """The pointer's position on the screen."""
        root, child = ctypes.c_ulong(), ctypes.c_ulong()
        x, y, wx, wy = (ctypes.c_int() for _ in range(4))
        mask = ctypes.c_uint()
        self.lib.XQueryPointer(self.display, self.root, ctypes.byref(root),
                               ctypes.byref(child), ctypes.byref(x), ctypes.byref(y),
                               ctypes.byref(wx), ctypes.byref(wy), ctypes.byref(mask))
        return x.value, y.value

    def client(self, window):
        c = window["client"]
        return self.grab((*window["clientOrigin"], c[2] - c[0], c[3] - c[1]))


def watch(grab, window, box, seconds, action=None, interval=0.002):
    """Shots of a client box for `seconds`, each with its time, keeping only those that
    differ from the one before. `action` (e.g. a click) runs in a thread started after
    the first shot, so the shots see what follows it at once."""
    screen_box = box_on_screen(window, box)
    frames = [(0.0, grab.grab(screen_box))]
    worker = threading.Thread(target=action) if action else None
    start = time.monotonic()
    if worker:
        worker.start()
    while (now := time.monotonic()) - start < seconds:
        shot = grab.grab(screen_box)
        if shot.data != frames[-1][1].data:
            frames.append((now - start, shot))
        time.sleep(interval)  # leaves the X server and the action's thread some time
    if worker:
        worker.join()
    return frames


def click_at(bench, x, y, button=1):
    """bench.click, but first off the target when the pointer is already on it:
    xdotool's synchronous move waits many seconds for a motion that never comes."""
    with FastGrab(bench) as grab:
        if grab.pointer() == (x, y):
            bench.move(x + 1, y)
    bench.click(x, y, button=button)


def click_client(bench, window, x, y, button=1):
    click_at(bench, *client_point(window, x, y), button=button)


def click_fish(bench, window, button=1):
    click_client(bench, window, *FISH_CENTRE, button=button)


# ----- dragging

def window_origin(bench):
    found = bench.windows()
    return tuple(found[0]["rect"][:2]) if found else None


def rest_drag(bench, expected, timeout=20):
    """With the button still down and the pointer at the drag's end, waits until the
    window is at `expected` (its origin). Under Wine's virtual desktop a pointer event
    that the X server made before it had moved the window is placed by the window's new
    position, so the last move of a fast drag may land a few pixels off; a one-pixel
    wiggle made once the window has stopped is placed right. Returns where it stopped."""
    expected = tuple(expected)
    deadline = time.monotonic() + timeout
    last = None
    while time.monotonic() < deadline:
        now = window_origin(bench)
        if now == expected:
            return now
        if now == last:  # it has stopped, off the pointer: move the pointer once more
            x, y = bench.pointer()
            bench.move(x + 1, y)
            bench.move(x, y)
        last = now
        time.sleep(0.2)
    return window_origin(bench)


# ----- the counter's digits

def _ink_mask(image):
    return [[is_ink(image.pixel(x, y)) for x in range(image.width)]
            for y in range(image.height)]


def _glyph_columns(mask):
    """Runs of columns holding ink: one run per glyph of the label's text."""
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


def _shape(mask, x0, x1, cols=6, rows=10, samples=4):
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
    w, h = 200, 30
    data = subprocess.run(
        ["convert", "-size", f"{w}x{h}", "xc:white", "-fill", "black", "-font", LABEL_FONT,
         "-pointsize", str(LABEL_FONT_PIXELS), "+antialias", "-gravity", "west",
         "-annotate", "+2+0", " ".join("0123456789"), "-depth", "8", "rgb:-"],
        capture_output=True, check=True).stdout
    mask = _ink_mask(benchmod.Image(w, h, data))
    runs = _glyph_columns(mask)
    if len(runs) != 10:
        raise benchmod.BenchError(f"rendered digits split into {len(runs)} glyphs")
    return {d: _shape(mask, *run) for d, run in zip("0123456789", runs)}


PREFIX_GLYPHS = 5  # 今 日 功 德 ：
MAX_SHAPE_DISTANCE = 6.0


def counter_digits(client_image, box=COUNTER):
    """The digits shown after "今日功德：" in a client shot: "" at start, "1" after one
    knock. A glyph that looks like no digit reads as "?". `box`: the counter's box in the
    shot's pixels."""
    mask = _ink_mask(client_image.crop(*box))
    runs = _glyph_columns(mask)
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
    """Waits until the counter shows `digits`; fails with what it showed last."""
    seen = []

    def shows():
        seen.append(counter_digits(grab.client(window), box))
        return seen[-1] == digits

    try:
        bench.wait_until(shows, timeout=timeout, what=f"counter {digits!r}")
    except benchmod.BenchError:
        raise benchmod.BenchError(
            f"the counter shows {seen[-1]!r}, expected {digits!r} within {timeout} s")


# ----- the swing and the float, seen in shots of the area above the fish

KNOCK_AREA = (100, 24, 148, 101)  # holds STICK_SWING and the label's whole rise
PLUS_ONE_COLUMN = (168, 48, 80, 52)  # the label's box from top 48 to 100


def _sub(frame, box):
    return frame.crop(box[0] - KNOCK_AREA[0], box[1] - KNOCK_AREA[1], box[2], box[3])


def watch_knock(bench, grab, window, seconds=1.0):
    """Clicks the fish while taking shots of KNOCK_AREA; the first shot is before it."""
    return watch(grab, window, KNOCK_AREA, seconds, lambda: click_fish(bench, window))


def stick_moves(frames):
    """For each shot, how many pixels of the stick's swing area differ from the first."""
    rest = _sub(frames[0][1], STICK_SWING)
    return [_sub(f, STICK_SWING).diff_count(rest) for _, f in frames]


def _is_text_pixel(rgb, rest_rgb):
    # The label is black text blended over the background: grey, unlike the brown stick.
    r, g, b = rgb
    changed = abs(r - rest_rgb[0]) + abs(g - rest_rgb[1]) + abs(b - rest_rgb[2]) > 24
    return changed and max(rgb) - min(rgb) < 20


class Mark(NamedTuple):
    top: int  # rows in client pixels
    bottom: int
    darkest: int  # smallest channel sum of its pixels
    ink: int  # how much darker than the background it is, summed over its pixels


def plus_one_marks(frames, rest):
    """For each shot of KNOCK_AREA, the "功德 +1" text as a Mark, or None when it cannot be
    seen. `rest` is a shot with the label invisible."""
    left, top, w, h = PLUS_ONE_COLUMN
    base = _sub(rest, PLUS_ONE_COLUMN)
    marks = []
    for _, frame in frames:
        shot = _sub(frame, PLUS_ONE_COLUMN)
        rows, darkest, ink = [], 3 * 255, 0
        for y in range(h):
            for x in range(w):
                rgb, under = shot.pixel(x, y), base.pixel(x, y)
                if _is_text_pixel(rgb, under):
                    rows.append(y)
                    darkest = min(darkest, sum(rgb))
                    ink += max(0, sum(under) - sum(rgb))
        marks.append(Mark(top + rows[0], top + rows[-1], darkest, ink) if rows else None)
    return marks


def knock_area(grab, window):
    """A shot of KNOCK_AREA now; taken with nothing moving, the `rest` of the waits below."""
    return grab.grab(box_on_screen(window, KNOCK_AREA))


def wait_knock_done(bench, grab, window, rest, timeout=10):
    """After a knock has shown (its count is on the counter), waits until the stick is back
    at rest and "功德 +1" has faded out, as in `rest`: the timers have run since, a later
    event that proves whatever the knock would have set off has had its chance."""
    def done():
        shot = knock_area(grab, window)
        still = _sub(shot, STICK_SWING).diff_count(_sub(rest, STICK_SWING)) == 0
        return still and plus_one_marks([(0.0, shot)], rest)[0] is None
    bench.wait_until(done, timeout=timeout, what="the knock's swing and float to end")


SWING_PIXELS = 300  # a turned stick changes about a thousand pixels of its area


@dataclass
class KnockSeen:
    """What shots taken around one knock show."""
    swing_peak: int  # most pixels of the swing area changed in one shot
    stick_back: bool  # the last shot's stick area equals the shot before the click
    label_first: Mark | None  # when "功德 +1" first appears
    label_highest_top: int | None
    label_last_darkest: int | None  # its darkest pixel in the last shot it was seen
    label_gone: bool  # not seen in the last shot

    def problems(self):
        """Plain words for whatever differs from a swing and a float after a knock."""
        out = []
        if self.swing_peak < SWING_PIXELS:
            out.append(f"the stick never left its rest (at most {self.swing_peak} pixels "
                       f"of its area changed)")
        if not self.stick_back:
            out.append("the stick did not come back to its rest")
        if self.label_first is None:
            out.append("\"功德 +1\" never appeared")
            return out
        top, bottom, darkest, _ = self.label_first
        start_top = PLUS_ONE_START[1]
        if top < start_top or bottom >= start_top + PLUS_ONE_START[3]:
            out.append(f"\"功德 +1\" first appeared in rows {top}..{bottom}, outside its "
                       f"start box at top {start_top}")
        if darkest > 3 * 60:
            out.append(f"\"功德 +1\" first appeared faint (darkest {darkest}), not opaque")
        rise = top - self.label_highest_top
        if not 10 <= rise <= start_top - PLUS_ONE_TOP_RISEN:
            out.append(f"\"功德 +1\" rose {rise} px, expected up to "
                       f"{start_top - PLUS_ONE_TOP_RISEN}")
        if self.label_last_darkest - darkest < 3 * 100:
            out.append("\"功德 +1\" did not fade before it went")
        if not self.label_gone:
            out.append("\"功德 +1\" was still visible at the end")
        return out


def knock_seen(frames):
    moves = stick_moves(frames)
    # The stick crosses the label's column during the swing; read the label only in
    # shots with the stick at rest.
    at_rest = [f for f, m in zip(frames, moves) if m == 0]
    marks = [m for m in plus_one_marks(at_rest, frames[0][1]) if m]
    last = plus_one_marks(frames[-1:], frames[0][1])[0]
    return KnockSeen(
        swing_peak=max(moves), stick_back=moves[-1] == 0,
        label_first=marks[0] if marks else None,
        label_highest_top=min(m[0] for m in marks) if marks else None,
        label_last_darkest=marks[-1][2] if marks else None,
        label_gone=last is None)


# ----- captured sound

def forget_audio(bench):
    """Drops the sound captured so far; call while no program runs."""
    bench.audio_file.unlink(missing_ok=True)


# ----- the stick's angle, from where its ball end is

STICK_PIVOT = (116, 124)  # client pixels; the stick turns about its picture's centre
BALL_RADIUS_MIN = 72  # the ball end lies about 80..100 px from the pivot, the shaft closer


def _is_ball(rgb):
    r, g, b = rgb
    return r - b > 40 and g < 0.62 * r  # dark brown, not the light wood of the shaft


def stick_angle(frame):
    """The stick's angle in degrees (negative: free end up) in a shot of KNOCK_AREA, as
    the mean direction of its ball end seen from the pivot; None when no ball is seen."""
    px, py = STICK_PIVOT
    angles = []
    for y in range(frame.height):
        for x in range(frame.width):
            cx, cy = x + KNOCK_AREA[0], y + KNOCK_AREA[1]
            if math.hypot(cx - px, cy - py) > BALL_RADIUS_MIN and _is_ball(frame.pixel(x, y)):
                angles.append(math.degrees(math.atan2(cy - py, cx - px)))
    return sum(angles) / len(angles) if len(angles) > 30 else None


# ----- the popup menu

def rect_box(rect):
    return rect[0], rect[1], rect[2] - rect[0], rect[3] - rect[1]


def open_menu(bench, window):
    """Right-clicks the fish; returns the popup menu window (class "#32768")."""
    click_fish(bench, window, button=3)
    return bench.wait_window(MENU_CLASS, timeout=5)


def menu_rows(image):
    """Runs of rows holding ink in a shot of the menu, inside its frame: one per item."""
    inner = image.crop(3, 3, image.width - 6, image.height - 6)
    mask = _ink_mask(inner)
    transposed = [list(col) for col in zip(*mask)]
    return [(a + 3, b + 3) for a, b in _glyph_columns(transposed)]


MENU_CHECK_COLUMN = (3, 13)  # left, width in the menu: where the check mark is drawn


def item_text_width(image, rows):
    """Width of an item's text, from its first to its last inked column right of the
    check column (the font may lack the glyphs and draw boxes; widths still compare)."""
    top, bottom = rows
    left = sum(MENU_CHECK_COLUMN)
    runs = _glyph_columns(_ink_mask(image.crop(left, top, image.width - 3 - left,
                                               bottom - top)))
    return runs[-1][1] - runs[0][0] if runs else 0


def check_mark_ink(image, rows):
    """Inked pixels in the check column of an item's rows."""
    left, width = MENU_CHECK_COLUMN
    return ink_count(image, (left, rows[0] - 2, width, rows[1] - rows[0] + 4))


def choose_item(bench, menu_window, index, button=1):
    """Clicks the index-th item (by its text's rows) of the open popup menu; returns the
    monotonic time of the click (waiting for the menu to close takes a while)."""
    with FastGrab(bench) as grab:
        shot = grab.grab(rect_box(menu_window["rect"]))
    rows = menu_rows(shot)
    top, bottom = rows[index]
    left, top_edge = menu_window["rect"][:2]
    click_at(bench, left + shot.width // 2, top_edge + (top + bottom) // 2, button=button)
    clicked = time.monotonic()
    bench.wait_until(lambda: not bench.windows(MENU_CLASS), timeout=5,
                     what="the popup menu to close")
    return clicked
