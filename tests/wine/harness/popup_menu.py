"""Reads and drives the popup menu (自动功德, 退出): its items' rows of text in a shot of
the menu, their text's width, the check mark's ink, and choosing an item by a click."""
import time

from .clicks import click_at, click_fish
from .ink import ink_count, ink_mask, inked_runs
from .layout import rect_box
from .x_screen import FastGrab

MENU_CLASS = "#32768"
# The menu's frame, in pixels on each side: its items' text lies inside.
MENU_FRAME = 3
MENU_CHECK_COLUMN = (3, 13)  # left, width in the menu: where the check mark is drawn
# Rows above and below an item's text taken with it when looking for the check mark,
# which may reach a little beyond the text's ink.
CHECK_MARK_MARGIN = 2


def open_menu(bench, window):
    """Right-clicks the fish; returns the popup menu window (class "#32768")."""
    click_fish(bench, window, button=3)
    return bench.wait_window(MENU_CLASS, timeout=5)


def wait_menu_closed(bench):
    bench.wait_until(lambda: not bench.windows(MENU_CLASS), timeout=5,
                     what="the popup menu to close")


def menu_rows(image):
    """Runs of rows holding ink in a shot of the menu, inside its frame: one per item."""
    inner = image.crop(MENU_FRAME, MENU_FRAME, image.width - 2 * MENU_FRAME,
                       image.height - 2 * MENU_FRAME)
    mask = ink_mask(inner)
    transposed = [list(col) for col in zip(*mask)]
    return [(a + MENU_FRAME, b + MENU_FRAME) for a, b in inked_runs(transposed)]


def item_text_width(image, rows):
    """Width of an item's text, from its first to its last inked column right of the
    check column (the font may lack the glyphs and draw boxes; widths still compare)."""
    top, bottom = rows
    left = sum(MENU_CHECK_COLUMN)
    runs = inked_runs(ink_mask(image.crop(left, top, image.width - MENU_FRAME - left,
                                          bottom - top)))
    return runs[-1][1] - runs[0][0] if runs else 0


def check_mark_ink(image, rows):
    """Inked pixels in the check column of an item's rows."""
    left, width = MENU_CHECK_COLUMN
    return ink_count(image, (left, rows[0] - CHECK_MARK_MARGIN, width,
                             rows[1] - rows[0] + 2 * CHECK_MARK_MARGIN))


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
    wait_menu_closed(bench)
    return clicked
