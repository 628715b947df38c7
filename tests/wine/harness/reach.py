"""What a pointer meets, seen from outside: the drawn fish's ink box in a shot, what real
clicks at many points do to the counter, and a map of which part each point of a grid is."""
from .clicks import click_at
from .keyboard_helpers import accessibility
from .popup_menu import MENU_CLASS, wait_menu_closed

COUNTER_TEXT = "今日功德："

# A pixel belongs to a drawing when it differs from the ground by more than this, summed
# over its channels: about what the engine's faintest counted pixel (alpha 9) makes of a
# light ground.
GROUND_DIFFERENCE = 24
# The letters of the map: the window itself, the fish, the counter, outside the client.
PART_LETTERS = {0: ".", 1: "F", 2: "C", None: " "}


def differs(pixel, ground):
    return sum(abs(a - b) for a, b in zip(pixel, ground)) > GROUND_DIFFERENCE


def drawing_box(shot, seed, ground):
    """The box (left, top, width, height) of the drawing that holds the seed pixel: the
    8-connected pixels that differ from the ground, reached from the seed."""
    seen, todo = {seed}, [seed]
    left, top, right, bottom = seed[0], seed[1], seed[0], seed[1]
    while todo:
        x, y = todo.pop()
        left, top, right, bottom = min(left, x), min(top, y), max(right, x), max(bottom, y)
        for nx in (x - 1, x, x + 1):
            for ny in (y - 1, y, y + 1):
                if ((nx, ny) not in seen and 0 <= nx < shot.width and 0 <= ny < shot.height
                        and differs(shot.pixel(nx, ny), ground)):
                    seen.add((nx, ny))
                    todo.append((nx, ny))
    return left, top, right - left + 1, bottom - top + 1


def inside(box, outer):
    return (box[0] >= outer[0] and box[1] >= outer[1] and box[0] + box[2] <= outer[0] + outer[2]
            and box[1] + box[3] <= outer[1] + outer[3])


def counted(bench, window):
    """The count in the counter's accessible name ("今日功德：" and the count)."""
    name = accessibility(bench, "describe", window)["children"][1]["name"]
    digits = name[len(COUNTER_TEXT):]
    return int(digits) if digits else 0


def knocks_from_clicks(bench, window, points, fish_screen):
    """Clicks every client point in turn and returns how many knocks they made in all.
    Whether a click knocked shows only in the count; a right click on the fish then opens
    the popup, which the program does only once it has handled every click before it, so
    the count read after it holds all their knocks and no later one."""
    before = counted(bench, window)
    ox, oy = window["clientOrigin"]
    for x, y in points:
        click_at(bench, ox + x, oy + y)
    click_at(bench, *fish_screen, button=3)
    bench.wait_window(MENU_CLASS, timeout=10)
    bench.key("Escape")
    wait_menu_closed(bench)
    return counted(bench, window) - before


def part_map(points, parts, columns):
    """The parts of a grid's points, row by row, as letters (PART_LETTERS)."""
    letters = [PART_LETTERS.get(p, "?") for p in parts]
    return "\n".join("".join(letters[i:i + columns]) for i in range(0, len(points), columns))
