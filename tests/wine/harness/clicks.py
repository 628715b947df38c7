"""Drives the pointer: clicks at screen and client points and on the fish, and a drag's
end held until the window is where it should be (read through the Windows-side probe)."""
import time

from .layout import FISH_CENTRE, client_point
from .x_screen import FastGrab

# Seconds between looks at the window's place during rest_drag(); each look runs the
# probe under Wine, which takes longer than this, so the wait adds little.
DRAG_POLL = 0.2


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
        time.sleep(DRAG_POLL)
    return window_origin(bench)
