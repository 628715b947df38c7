"""Reads a knock in shots of the area above the fish: how far the stick swings (pixels
changed, and its angle from where its ball end is) and where the "功德 +1" label is, how
dark, as it rises and fades."""
import math
from dataclasses import dataclass
from typing import NamedTuple

from . import bench as benchmod
from .clicks import click_fish
from .layout import (KNOCK_AREA, PLUS_ONE_COLUMN, PLUS_ONE_START, PLUS_ONE_TOP_RISEN,
                     STICK_PIVOT, STICK_SWING, box_on_screen)
from .x_screen import watch

# ----- what counts as a swing and a float

# Pixels of STICK_SWING changed in one shot that show the stick has left its rest: a
# turned stick changes about a thousand, any other change (the label's edge) far fewer.
SWING_PIXELS = 300
# The label's text is black blended over the background, so it is grey: its channels lie
# within this of each other, unlike the brown stick passing behind it.
LABEL_GREY_SPREAD = 20
# When the label first appears it is opaque: its darkest pixel's channel sum is at most
# this (black text, smoothed edges aside), not a faded grey.
LABEL_OPAQUE_DARKEST = 3 * 60
# It rises at least this many pixels; at most from PLUS_ONE_START's top to
# PLUS_ONE_TOP_RISEN (16 px), so a label that barely moves is caught.
LABEL_RISE_MIN = 10
# By the last shot it is seen in, its darkest pixel is at least this much lighter (channel
# sum) than when it appeared: it faded rather than vanished at once.
LABEL_FADE_MIN = 3 * 100

# ----- the stick's ball end, for its angle

# The ball end lies about 80..100 px from the pivot, the shaft closer: pixels nearer than
# this are left out, so only the ball counts.
BALL_RADIUS_MIN = 72
# The ball is dark brown: red well above blue and green low against red, unlike the light
# wood of the shaft and the fish.
BALL_RED_OVER_BLUE = 40
BALL_GREEN_PER_RED = 0.62
# Fewer ball pixels than this in a shot read as no ball seen: a few stray brown pixels
# give no angle.
BALL_PIXELS_MIN = 30


def _sub(frame, box):
    return frame.crop(box[0] - KNOCK_AREA[0], box[1] - KNOCK_AREA[1], box[2], box[3])


def watch_knock(bench, grab, window, seconds=1.0):
    """Clicks the fish while taking shots of KNOCK_AREA; the first shot is before it."""
    return watch(grab, window, KNOCK_AREA, seconds, lambda: click_fish(bench, window))


def knock_area(grab, window):
    """A shot of KNOCK_AREA now; taken with nothing moving, the `rest` of the waits below."""
    return grab.grab(box_on_screen(window, KNOCK_AREA))


def stick_moves(frames):
    """For each shot, how many pixels of the stick's swing area differ from the first."""
    rest = _sub(frames[0][1], STICK_SWING)
    return [_sub(f, STICK_SWING).diff_count(rest) for _, f in frames]


def is_text_pixel(rgb, rest_rgb):
    """A pixel of the label's text: changed from the background and grey."""
    r, g, b = rgb
    changed = (abs(r - rest_rgb[0]) + abs(g - rest_rgb[1]) + abs(b - rest_rgb[2])
               > benchmod.PIXEL_CHANGE)
    return changed and max(rgb) - min(rgb) < LABEL_GREY_SPREAD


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
                if is_text_pixel(rgb, under):
                    rows.append(y)
                    darkest = min(darkest, sum(rgb))
                    ink += max(0, sum(under) - sum(rgb))
        marks.append(Mark(top + rows[0], top + rows[-1], darkest, ink) if rows else None)
    return marks


def wait_knock_done(bench, grab, window, rest, timeout=10):
    """After a knock has shown (its count is on the counter), waits until the stick is back
    at rest and "功德 +1" has faded out, as in `rest`: the timers have run since, a later
    event that proves whatever the knock would have set off has had its chance."""
    def done():
        shot = knock_area(grab, window)
        still = _sub(shot, STICK_SWING).diff_count(_sub(rest, STICK_SWING)) == 0
        return still and plus_one_marks([(0.0, shot)], rest)[0] is None
    bench.wait_until(done, timeout=timeout, what="the knock's swing and float to end")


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
        if darkest > LABEL_OPAQUE_DARKEST:
            out.append(f"\"功德 +1\" first appeared faint (darkest {darkest}), not opaque")
        rise = top - self.label_highest_top
        if not LABEL_RISE_MIN <= rise <= start_top - PLUS_ONE_TOP_RISEN:
            out.append(f"\"功德 +1\" rose {rise} px, expected up to "
                       f"{start_top - PLUS_ONE_TOP_RISEN}")
        if self.label_last_darkest - darkest < LABEL_FADE_MIN:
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


def _is_ball(rgb):
    r, g, b = rgb
    return r - b > BALL_RED_OVER_BLUE and g < BALL_GREEN_PER_RED * r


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
    return sum(angles) / len(angles) if len(angles) > BALL_PIXELS_MIN else None
